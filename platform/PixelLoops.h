#pragma once
// The hottest pixel loops are plain loops the compiler vectorises. On x86-64 each of them marked
// KORVANE_PIXEL_LOOP is also built for AVX2 beside the baseline (SSE2) form, and the program's
// loader picks the one the processor can run, so a 16-pixel step is used where it exists. Builds
// with sanitizers keep the one baseline form.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__has_attribute)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define KORVANE_PIXEL_LOOP_PLAIN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_PIXEL_LOOP_PLAIN 1
#endif
#if __has_attribute(target_clones) && !defined(KORVANE_PIXEL_LOOP_PLAIN)
#define KORVANE_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef KORVANE_PIXEL_LOOP
#define KORVANE_PIXEL_LOOP
#endif
