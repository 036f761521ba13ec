// Shared between the version tests' program and its tests.
#pragma once

// Run as `version_tests --answer-version-into <file>`, the program writes the
// version text the library gives it into <file> and ends.
inline constexpr const char* kAnswerVersionOption = "--answer-version-into";
