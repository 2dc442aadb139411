#include "foundation/threads/processor_info_linux.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <set>
#include <utility>

#include <sched.h>
#include <unistd.h>

namespace {

// A small decimal number from a sysfs file, or -1.
int ReadSysNumber(const QByteArray& path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int value = file.read(64).trimmed().toInt(&ok);
    return ok ? value : -1;
}

QByteArray CpuFolder(int cpu)
{
    return "/sys/devices/system/cpu/cpu" + QByteArray::number(cpu);
}

// Line size of the first level-1 cache that cpu reports.
int FirstLevelOneLineSize(int cpu)
{
    for (int index = 0; index < 16; ++index) {
        const QByteArray folder = CpuFolder(cpu) + "/cache/index" + QByteArray::number(index);
        const int level = ReadSysNumber(folder + "/level");
        if (level < 0)
            break;
        if (level == 1) {
            const int lineSize = ReadSysNumber(folder + "/coherency_line_size");
            if (lineSize > 0)
                return lineSize;
        }
    }
    const long lineSize = sysconf(_SC_LEVEL1_DCACHE_LINESIZE);
    return lineSize > 0 ? int(lineSize) : 0;
}

} // namespace

TProcessorInfo QuerySystemProcessorInfo()
{
    TProcessorInfo info{0, 0, 0, 0, 0};

    // The processors this process may run on, as a native program counts
    // them when it sizes its pools (a restricted process gets fewer).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (long cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(int(cpu), &allowed);
    }

    std::set<std::pair<int, int>> cores; // (package, core)
    std::set<int> packages;
    int firstCpu = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        if (firstCpu < 0)
            firstCpu = cpu;
        ++info.logicalCores;
        const int package = ReadSysNumber(CpuFolder(cpu) + "/topology/physical_package_id");
        const int core = ReadSysNumber(CpuFolder(cpu) + "/topology/core_id");
        // Without topology each processor counts as a core of its own.
        if (core < 0)
            cores.emplace(-1 - cpu, 0);
        else
            cores.emplace(package, core);
        if (package >= 0)
            packages.insert(package);
    }
    info.physicalCores = int32_t(cores.size());
    info.packages = int32_t(packages.size());
    if (firstCpu >= 0)
        info.cacheLineSize = FirstLevelOneLineSize(firstCpu);

    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        info.totalMemory = uint64_t(pages) * uint64_t(pageSize);
    return info;
}
