// A private scratch directory for fuzz targets that go through files.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Removes the scratch directory and what is in it (run at exit).
inline void RemoveFuzzDirectory();

// The absolute path of this process's scratch directory, made on first use and
// removed at exit. The current directory is left alone: libFuzzer writes its
// corpus and crash files relative to it.
inline const std::string& FuzzDirectory() {
  static std::string path;
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quendrix-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
      std::perror("fuzz directory");
      std::abort();
    }
    path = dir;
    std::atexit(RemoveFuzzDirectory);
  }
  return path;
}

inline void RemoveFuzzDirectory() {
  const std::string& path = FuzzDirectory();
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") unlink((path + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

// The path of name inside the scratch directory.
inline std::string FuzzPath(const std::string& name) { return FuzzDirectory() + "/" + name; }

// Replaces the file at path with size bytes of data.
inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

// Runs body with the scratch directory as the current directory, then goes back,
// for code that opens fixed names in the current directory.
template <typename Body>
void InFuzzDirectory(Body body) {
  int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || chdir(FuzzDirectory().c_str()) != 0) std::abort();
  body();
  if (fchdir(back) != 0) std::abort();
  close(back);
}
