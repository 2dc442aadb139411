#include "platform/files/filesystem_registry.h"
#include "platform/files/local_filesystem.h"
#include "platform/files/temporary_path.h"

#include "temp_tree.h"

using namespace Halvorn::FS;

namespace {

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

} // namespace

TEST(TemporaryPath, NamesNewPlacesInTheTemporaryFolder)
{
    const TemporaryPath a(false);
    const TemporaryPath b(false);
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(folderOf(a.path()), folderOf(b.path()));
    EXPECT_EQ(folderOf(a.path()), LocalFilesystem::instance().tempDirectory().str());
    EXPECT_EQ(a.path().size() - a.path().rfind('/') - 1, 36u);
    EXPECT_EQ(a.fileSystem(), localFilesystem());
    EXPECT_FALSE(std::filesystem::exists(a.path()));
}

TEST(TemporaryPath, RemovesAFileOrAnEmptyFolderWhenAsked)
{
    std::string file, folder, full, kept;
    {
        const TemporaryPath unused(true); // never used: ends quietly
        const TemporaryPath forFile(true);
        const TemporaryPath forFolder(true);
        const TemporaryPath forFullFolder(true);
        const TemporaryPath notRemoved(false);
        file = forFile.path();
        folder = forFolder.path();
        full = forFullFolder.path();
        kept = notRemoved.path();
        std::ofstream(file) << "x";
        std::filesystem::create_directory(folder);
        std::filesystem::create_directories(full + "/inner");
        std::ofstream(kept) << "y";
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::exists(full + "/inner"));
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::filesystem::remove_all(full);
    std::filesystem::remove(kept);
}
