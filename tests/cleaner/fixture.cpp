#include "tests/cleaner/fixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace zelko::testing {

TempTree::TempTree()
{
    std::string pattern = (fs::temp_directory_path() / "zelko-tree-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    root_ = pattern;
}

TempTree::~TempTree()
{
    // rm walks trees deeper than a path can be long, and chmod gives back
    // permissions a test took away, so everything can go.
    const std::string command = "chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root_.c_str());
}

void TempTree::dir(const std::string& relative) const
{
    fs::create_directories(fs::path(root_) / relative);
}

void TempTree::file(const std::string& relative, size_t bytes) const
{
    const fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << std::string(bytes, 'x');
}

}  // namespace zelko::testing
