#include "lib.qtx/source/application/variables_registry.h"

#include "foundation/paths/path.h"

namespace {

// Seeded once from the system's random device; the first value is dropped.
std::mt19937 SeededRandomGenerator()
{
    std::random_device device;
    std::mt19937 generator(device());
    generator.discard(1);
    return generator;
}

} // namespace

AVariablesRegistry::AVariablesRegistry(const QString& filePath)
    : m_created(QDateTime::currentDateTime())
    , m_createdSeconds(m_created.toSecsSinceEpoch())
    , m_random(SeededRandomGenerator())
{
    setFile(filePath);
}

AVariablesRegistry::~AVariablesRegistry() = default;

void AVariablesRegistry::setFile(const QString& filePath)
{
    m_folder = TPath::parentPath(filePath).text();
    const auto [name, extension] = TPath::splitName(filePath);
    m_fileName = name;
    m_extension = extension;
}
