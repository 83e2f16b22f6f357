#pragma once

// Set to 1 when the program is built with AddressSanitizer: g++ says so with a macro of its own,
// clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define CROSSWIRE_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CROSSWIRE_WITH_ASAN 1
#endif
#endif
#ifndef CROSSWIRE_WITH_ASAN
#define CROSSWIRE_WITH_ASAN 0
#endif
