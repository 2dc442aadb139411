#pragma once

// The kernels of the vector operations are plain loops that the compiler
// vectorises; on x86-64 each is also built for AVX2 and the loader picks
// the variant the processor runs best, once per process. Every variant
// gives bit-identical results: no contraction into fused multiply-adds.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_ADDRESS__)
#define KZ_VECTOR_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KZ_VECTOR_KERNEL
#endif

#define KZ_RESTRICT __restrict
