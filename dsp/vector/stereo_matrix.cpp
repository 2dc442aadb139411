#include "dsp/vector/stereo_matrix.h"

#include "dsp/vector/vector_arithmetic.h"
#include "dsp/vector/vector_scale.h"

namespace {

template <typename T>
void MatrixInPlace(T* const* pair, int32_t n, int32_t mode)
{
    if (mode != 2 && mode != 3)
        return;
    T* first = pair[0];
    T* second = pair[1];
    const T factor = mode == 3 ? T(0.5) : T(1);
    for (int32_t i = 0; i < n; ++i) {
        const T left = first[i];
        const T right = second[i];
        first[i] = mode == 3 ? (left + right) * factor : left + right;
        second[i] = mode == 3 ? (left - right) * factor : left - right;
    }
}

} // namespace

int32_t StereoMatrixMode(int32_t mode, int32_t flag)
{
    if (mode == 1)
        return flag == 1 ? 3 : 2;
    return mode;
}

void StereoMatrixInPlace32(float* const* pair, int32_t n, int32_t mode)
{
    MatrixInPlace(pair, n, mode);
}

void StereoMatrixInPlace(double* const* pair, int32_t n, int32_t mode)
{
    MatrixInPlace(pair, n, mode);
}

void StereoMatrix(const double* const* source, int32_t n, double* const* destination, int32_t mode, bool plainLoop)
{
    if ((mode != 2 && mode != 3) || n <= 0)
        return;
    if (plainLoop) {
        for (int32_t i = 0; i < n; ++i) {
            const double left = source[0][i];
            const double right = source[1][i];
            destination[0][i] = mode == 3 ? (left + right) * 0.5 : left + right;
            destination[1][i] = mode == 3 ? (left - right) * 0.5 : left - right;
        }
        return;
    }
    // The sum is written first; when it lands on a source, the difference
    // must read that source before it is overwritten.
    if (destination[0] == source[0] || destination[0] == source[1]) {
        for (int32_t i = 0; i < n; ++i) {
            const double left = source[0][i];
            const double right = source[1][i];
            destination[0][i] = left + right;
            destination[1][i] = left - right;
        }
    } else {
        VectorAdd(source[0], source[1], destination[0], n);
        VectorSubtract(source[0], source[1], destination[1], n);
    }
    if (mode == 3) {
        VectorScaleInPlace(0.5, destination[0], n);
        VectorScaleInPlace(0.5, destination[1], n);
    }
}
