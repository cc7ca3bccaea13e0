// libre for C++: its headers expect the C headers they use to be included
// first.
//
// The tools take G.711 and tones from spandsp, not librem: both libraries
// export goertzel_init, goertzel_reset and goertzel_result with different
// signatures, and with librem first in the link, spandsp's key detector
// calls librem's functions and reports keys that were never pressed.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include <re/re.h>
