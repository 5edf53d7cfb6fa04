// Views into the bound-constrained minimiser's single work array.
//
// BOBYQA allocates one array of reals per call and cuts it into sections
// (base point, interpolation points, function values, the factors of the
// inverse interpolation matrix, ...). The inner routines receive those
// sections as views: 1-based vectors, and 1-based matrices stored column by
// column. A view does not own its storage; copying a view copies the
// pointer, and writing through any copy writes the work array.
#pragma once

#include <cassert>

namespace oilgem {

class BobyqaVec {
public:
    BobyqaVec() = default;
    BobyqaVec(double* p, int n) : p_(p), n_(n) {}
    double& operator()(int i) const {
        assert(i >= 1 && i <= n_);
        return p_[i - 1];
    }
    int size() const { return n_; }
    double* data() const { return p_; }

private:
    double* p_ = nullptr;
    int n_ = 0;
};

class BobyqaMat {
public:
    BobyqaMat() = default;
    BobyqaMat(double* p, int rows, int cols) : p_(p), rows_(rows), cols_(cols) {}
    double& operator()(int i, int j) const {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return p_[(j - 1) * rows_ + (i - 1)];
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    double* data() const { return p_; }

private:
    double* p_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
};

}  // namespace oilgem
