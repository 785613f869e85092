// What quenbild prints for --help and --version.
#pragma once

#include <string_view>

// The text of quenbild --help.
extern const std::string_view BuilderUsage;
// The text of quenbild --version.
extern const std::string_view BuilderVersion;
