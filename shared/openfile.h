// Opening the files the programs read by their DOS names: only a regular file, or a link to
// one, is ever opened, so a FIFO or a device can neither block a program nor feed it forever.
#pragma once

#include <sys/stat.h>

#include <string>

// Opens the file name stands for (FindDosName) with flags (O_RDONLY, O_WRONLY or O_RDWR; it is
// opened close-on-exec); -1 with errno set when it fails: EISDIR for a directory, EACCES for
// anything else that is not a regular file.
int OpenRegularFile(const std::string& name, int flags);
// 0 when st is a regular file, else the errno OpenRegularFile fails with.
int NotRegularError(const struct stat& st);
