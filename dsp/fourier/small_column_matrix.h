#pragma once

// Spectrogram storage of the spectral tools: columns are frames, rows are
// bins, one contiguous array; element (column c, row r) is at c x rows + r,
// so a frame is one contiguous column. A fixed matrix (as the tools fix
// every matrix they size at activation) has no scratch and must be resized
// within what it was activated with.

#include "dsp/framing/aligned_buffer.h"
#include "dsp/tools/dynamic_tool.h"

#include <type_traits>

namespace Halvorn::DSP::Data {

template <typename T, typename Impl = std::integral_constant<ImplType, ImplType::SmallMatrix>>
class ColumnMatrix : public Tool::BaseDynamicTool
{
public:
    // The size activate allocates for.
    void setActivatedSize(int32_t columns, int32_t rows)
    {
        m_activatedColumns = columns;
        m_activatedRows = rows;
    }
    void setFixed(bool fixed) { m_fixed = fixed; }

    [[nodiscard]] bool activate() override
    {
        m_active = true;
        try {
            const int64_t size = int64_t(m_activatedColumns) * m_activatedRows;
            m_data.allocate(size);
            if (!m_fixed) {
                m_scratch.allocate(size);
                m_rowIndex.allocate(std::max(m_activatedColumns, m_activatedRows) + 1);
                m_columnIndex.allocate(std::max(m_activatedColumns, m_activatedRows) + 1);
            }
        } catch (const std::bad_alloc&) {
            return true;
        }
        m_columns = m_activatedColumns;
        m_rows = m_activatedRows;
        return false;
    }
    [[nodiscard]] bool deactivate() override
    {
        m_data.release();
        m_scratch.release();
        m_rowIndex.release();
        m_columnIndex.release();
        m_active = false;
        return false;
    }
    // Zeroes columns x rows values.
    void reset() override
    {
        if (m_data)
            std::fill(m_data.data(), m_data.data() + int64_t(m_columns) * m_rows, T(0));
    }

    // Unchanged dimensions do nothing. A matrix that is not fixed keeps
    // every element that stays inside both old and new dimensions and zeroes
    // the rest; a fixed one keeps its array as it is.
    void resize(int32_t columns, int32_t rows)
    {
        if (columns == m_columns && rows == m_rows)
            return;
        const int64_t capacity = m_data.size();
        if (int64_t(columns) * rows > capacity)
            return; // beyond what was allocated at activation: refused
        if (!m_fixed && m_scratch) {
            for (int32_t c = 0; c < columns; ++c)
                for (int32_t r = 0; r < rows; ++r)
                    m_scratch[int64_t(c) * rows + r] =
                        (c < m_columns && r < m_rows) ? m_data[int64_t(c) * m_rows + r] : T(0);
            std::copy(m_scratch.data(), m_scratch.data() + int64_t(columns) * rows, m_data.data());
        }
        m_columns = columns;
        m_rows = rows;
    }

    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    bool isFixed() const { return m_fixed; }
    T* data() const { return m_data.data(); }
    T* column(int32_t c) const { return m_data.data() + int64_t(c) * m_rows; }
    T& at(int32_t c, int32_t r) const { return m_data[int64_t(c) * m_rows + r]; }

private:
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_activatedColumns = 0;
    int32_t m_activatedRows = 0;
    bool m_fixed = false;
    AlignedBuffer<T> m_data;
    AlignedBuffer<T> m_scratch;
    AlignedBuffer<int32_t> m_rowIndex;
    AlignedBuffer<int32_t> m_columnIndex;
};

using SmallColumnMatrix = ColumnMatrix<float>;
using DoubleColumnMatrix = ColumnMatrix<double, std::integral_constant<ImplType, ImplType::Tool>>;

} // namespace Halvorn::DSP::Data
