#pragma once

// A real folder tree in a temporary folder for the file-system tests.

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempTree
{
public:
    TempTree() { EXPECT_TRUE(m_dir.isValid()); }

    // Generic path of a name below the root ("" is the root itself).
    std::string path(const std::string& relative = {}) const
    {
        const std::string root = m_dir.path().toStdString();
        return relative.empty() ? root : root + "/" + relative;
    }

    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void mkdir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

    void symlink(const std::string& target, const std::string& relativeLink) const
    {
        std::filesystem::create_symlink(target, path(relativeLink));
    }

    bool exists(const std::string& relative) const
    {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path(relative), error));
    }

private:
    QTemporaryDir m_dir;
};
