// Small trees on disk for the scan tests, removed when the fixture goes.
#pragma once

#include <string>
#include <vector>

namespace zelko::testing {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    // Creates the file (and its folders) with `bytes` bytes of content.
    void file(const std::string& relative, size_t bytes = 0) const;
    void dir(const std::string& relative) const;

private:
    std::string root_;
};

}  // namespace zelko::testing
