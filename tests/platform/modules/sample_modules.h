#pragma once

#include "tests/support/test_paths.h"
#include "tests/support/trusted_temporary_dir.h"
#include "tests/platform/modules/sample_module/sample_module.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The sample modules the build puts in tests/sample_modules.
inline std::string SampleModulePath(const std::string& name)
{
    return TestBinaryDir().toStdString() + "/tests/sample_modules/" + name + ".so";
}

// Copies a sample module to `target`, making its folders. Each copy is a
// library of its own for the loader.
inline std::string CopySampleModule(const std::string& name, const std::string& target)
{
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(SampleModulePath(name), target, fs::copy_options::overwrite_existing);
    return target;
}

// Collects what the sample modules report while it lives.
class ModuleJournal
{
public:
    ModuleJournal() : file(folder.filePath("journal.txt").toStdString())
    {
        setenv(SampleModule::kJournalVariable, file.c_str(), 1);
    }
    ~ModuleJournal() { unsetenv(SampleModule::kJournalVariable); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

private:
    QTemporaryDir folder;
    std::string file;
};
