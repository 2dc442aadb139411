#include "foundation/threads_files/file.h"

TFile::TGlobalFileNotifier::TGlobalFileNotifier() : TEventPublisher(QByteArrayLiteral("GlobalFileNotifier"), 1) {}

TFile::TGlobalFileNotifier& TFile::TGlobalFileNotifier::instance()
{
    static TGlobalFileNotifier notifier;
    return notifier;
}

namespace {

// Made during static initialisation, so that it exists before main and
// before any thread closes a file.
[[maybe_unused]] const TFile::TGlobalFileNotifier& g_globalFileNotifier = TFile::TGlobalFileNotifier::instance();

} // namespace
