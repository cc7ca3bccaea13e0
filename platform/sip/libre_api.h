// The libre headers, included the one way this folder uses them.
//
// libre's headers expect the fixed-width integer types and the socket types
// to be declared already; they carry their own extern "C". librem is not
// used: its Goertzel symbols clash with spandsp's, which the DTMF code needs.
#pragma once

// Without this libre defines false and true as 0 and 1, which breaks
// standard headers included after it (std::optional's comparisons).
#define HAVE_STDBOOL_H 1

// clang-format off
#include <sys/socket.h>
#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <re/re.h>
// clang-format on
