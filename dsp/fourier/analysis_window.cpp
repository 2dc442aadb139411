#include "dsp/fourier/analysis_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Halvorn::Spectral {

namespace {

constexpr double kPi = std::numbers::pi;

double BlackmanHarris(double n, double m)
{
    const double t = 2.0 * kPi * n / m;
    return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2.0 * t) - 0.01168 * std::cos(3.0 * t);
}

double CosineSum(double n, double m, std::initializer_list<double> terms)
{
    double sum = 0.0;
    double sign = 1.0;
    int k = 0;
    for (double a : terms) {
        sum += sign * a * std::cos(2.0 * kPi * k * n / m);
        sign = -sign;
        ++k;
    }
    return sum;
}

// Zeroth-order modified Bessel function of the first kind.
double BesselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double quarter = x * x / 4.0;
    for (int k = 1; k < 500; ++k) {
        term *= quarter / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

double Kaiser(double n, double m, double alpha)
{
    const double half = m / 2.0;
    const double d = n - half;
    return BesselI0(alpha * std::sqrt(std::max(0.0, half * half - d * d))) / BesselI0(alpha * half);
}

} // namespace

void ApplyWindow(const double* source, double* destination, int32_t length, int32_t type)
{
    if (length <= 0 || type < 0 || type >= kWindowTypeCount)
        return;
    if (type >= 1 && type <= 4 && length < 3)
        return;
    const int32_t n = length;
    const double m = double(n - 1);
    if (type == 0 || n == 1) {
        std::copy(source, source + n, destination);
        return;
    }
    if (type == 12) {
        // Parzen: the divisor is N / 2, and the second half mirrors the first
        // half's windowed values.
        const double half = double(n) / 2.0;
        int32_t i = 0;
        for (; i < n && double(i) < m / 4.0; ++i) {
            const double x = std::abs(double(i) - m / 2.0) / half;
            destination[i] = 2.0 * std::pow(1.0 - x, 3.0) * source[i];
        }
        for (; i < n && double(i) <= 3.0 * m / 4.0; ++i) {
            const double x = std::abs(double(i) - m / 2.0) / half;
            destination[i] = (1.0 - 6.0 * x * x + 6.0 * x * x * x) * source[i];
        }
        for (; i < n; ++i)
            destination[i] = destination[n - 1 - i];
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double x = double(i);
        double w = 1.0;
        switch (type) {
        case 1:
            w = 1.0 - std::abs(2.0 * x / m - 1.0);
            break;
        case 2:
            w = 0.5 - 0.5 * std::cos(2.0 * kPi * x / m);
            break;
        case 3:
            w = 0.54 - 0.46 * std::cos(2.0 * kPi * x / m);
            break;
        case 4:
            w = 0.42 - 0.5 * std::cos(2.0 * kPi * x / m) + 0.08 * std::cos(4.0 * kPi * x / m);
            break;
        case 5:
            w = BlackmanHarris(x, m);
            break;
        case 6:
            w = std::sqrt(BlackmanHarris(x, m));
            break;
        case 7: {
            const int32_t from = n / 2 - n / 4;
            const int32_t to = n / 2 + n / 4;
            w = (i < from || i >= to) ? 0.0 : (1.0 - std::abs((x - m / 2.0) / (m / 4.0))) / BlackmanHarris(x, m);
            break;
        }
        case 8:
            w = Kaiser(x, m, 15.0 / m);
            break;
        case 9:
            w = Kaiser(x, m, 4.0 * kPi / m);
            break;
        case 10:
            w = Kaiser(x, m, 7.0 * kPi / m);
            break;
        case 11:
            w = Kaiser(x, m, 10.0 * kPi / m);
            break;
        case 13: {
            const double u = 2.0 * x / m - 1.0;
            w = 1.0 - u * u;
            break;
        }
        case 14:
            w = std::sin(kPi * x / m);
            break;
        case 15:
            w = CosineSum(x, m, {0.355768, 0.487396, 0.144232, 0.012604});
            break;
        case 16:
            w = CosineSum(x, m, {0.3635819, 0.4891775, 0.1365995, 0.0106411});
            break;
        case 17:
            w = CosineSum(x, m, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368});
            break;
        case 18: {
            const double d = x - m / 2.0;
            w = std::exp(-0.5 * d * d);
            break;
        }
        case 19:
            w = 0.62 - 0.48 * std::abs(x / m - 0.5) + 0.38 * std::cos(2.0 * kPi * (x / m - 0.5));
            break;
        case 20:
            if (x < m / 4.0)
                w = 0.5 * (1.0 + std::cos(4.0 * kPi * (x / m - 0.25)));
            else if (x <= 3.0 * m / 4.0)
                w = 1.0;
            else
                w = 0.5 * (1.0 + std::cos(4.0 * kPi * (x / m - 1.25)));
            break;
        default:
            break;
        }
        destination[i] = w * source[i];
    }
}

void MakePeriodicWindow(double* window, int32_t length, int32_t type)
{
    if (length <= 0)
        return;
    std::vector<double> ones(std::size_t(length) + 1, 1.0);
    ApplyWindow(ones.data(), ones.data(), length + 1, type);
    std::copy(ones.begin(), ones.begin() + length, window);
}

} // namespace Halvorn::Spectral
