#pragma once

// What korvane-cli says about itself, made from its option table
// (OptionTable, CliOptions.h): the --help text, and the completions of bash,
// zsh and fish that the build makes and installs (GenerateCompletion.cpp).

#include <string>

namespace korvane::cli {

// The width --help is filled to, in columns.
inline constexpr std::size_t kHelpWidth = 79;

std::string HelpText();
std::string VersionText();

// The completion scripts of korvane-cli for bash, zsh and fish.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

}  // namespace korvane::cli
