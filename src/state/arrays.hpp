// One-based arrays as the model's formulas index them. A Mat is stored
// column by column, (row, column) with both indices starting at 1.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace oilgem {

// Wraps std::vector so that operator() takes indices 1..size(); element i lives at v_[i-1], so for
// n = 11, (1) is v_[0] and (11) is v_[10].
template <class T>
class Vec1 {
public:
    Vec1() = default;
    explicit Vec1(int n, T fill = T{}) : v_(static_cast<std::size_t>(n), fill) {}
    // The range check is an assert, so it runs only when NDEBUG is not defined; otherwise an index
    // of 0 or above size() goes unchecked.
    T& operator()(int i) { assert(i >= 1 && i <= size()); return v_[static_cast<std::size_t>(i - 1)]; }
    const T& operator()(int i) const { assert(i >= 1 && i <= size()); return v_[static_cast<std::size_t>(i - 1)]; }
    int size() const { return static_cast<int>(v_.size()); }
    // Resizes to n and overwrites every element with fill, while fill() keeps the current size.
    void assign(int n, T fill = T{}) { v_.assign(static_cast<std::size_t>(n), fill); }
    void fill(T x) { v_.assign(v_.size(), x); }
    // shrink_to_fit also asks the vector to release its storage; size() becomes 0.
    void clear() { v_.clear(); v_.shrink_to_fit(); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    std::vector<T>& raw() { return v_; }
    const std::vector<T>& raw() const { return v_; }

private:
    std::vector<T> v_;
};

template <class T>
class Mat1 {
public:
    Mat1() = default;
    Mat1(int rows, int cols, T fill = T{})
        : rows_(rows), cols_(cols), v_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), fill) {}
    T& operator()(int i, int j) {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        // The offset is (j-1)*rows + (i-1), column by column: in a 4401 x 2 table, (1,2) is
        // element 4401, so &m(1,1) and &m(1,2) point to the start of each column.
        return v_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i, int j) const {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return v_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(i - 1)];
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // The dimensions are set together with the storage, so operator() indexes with the new row
    // count.
    void assign(int rows, int cols, T fill = T{}) {
        rows_ = rows;
        cols_ = cols;
        v_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), fill);
    }
    void fill(T x) { v_.assign(v_.size(), x); }
    // Zeroing the dimensions makes every later index fail the assert.
    void clear() { rows_ = cols_ = 0; v_.clear(); v_.shrink_to_fit(); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    // Storage order (column by column), as array items are printed.
    const std::vector<T>& raw() const { return v_; }

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<T> v_;
};

using Vec = Vec1<double>;
using IVec = Vec1<int>;
using Mat = Mat1<double>;

}  // namespace oilgem
