#include "source/audio_files/buffers/standard_file_memory_pool.h"

#include "foundation/settings/auto_setting.h"

#include <atomic>

namespace {

std::atomic<TStandardFileMemoryPool*> g_pool{nullptr};
QMutex g_creationMutex;

class TAutoSetting_StandardFileMemoryPool final : public TAutoSetting
{
public:
    TAutoSetting_StandardFileMemoryPool()
        : TAutoSetting(200, "StandardFileMemoryPool", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override { CreateStandardFileMemoryPool(); }
    void saveHook(bool, TArchiveSerializer*) override { DeleteStandardFileMemoryPool(); }
};

TAutoSetting_StandardFileMemoryPool standardFileMemoryPoolGroup;

} // namespace

void CreateStandardFileMemoryPool()
{
    QMutexLocker lock(&g_creationMutex);
    if (!g_pool.load())
        g_pool.store(new TStandardFileMemoryPool);
}

void DeleteStandardFileMemoryPool()
{
    QMutexLocker lock(&g_creationMutex);
    delete g_pool.exchange(nullptr);
}

TStandardFileMemoryPool& StandardFileMemoryPool()
{
    if (TStandardFileMemoryPool* pool = g_pool.load())
        return *pool;
    CreateStandardFileMemoryPool();
    return *g_pool.load();
}

TStandardFileMemoryPool* StandardFileMemoryPoolIfAlive()
{
    return g_pool.load();
}
