#pragma once

// The metadata part of an audio file format preset: its file type ("fty"),
// its metadata policy ("mdp"), its own metadata chunk list ("att") and its
// nine processing options ("pop"). The preset of the file layer hands it to
// the metadata operations that change it and takes the result back.

#include "source/metadata/chunks/process_options.h"

#include <QtCore/QByteArray>

#include <cstdint>

enum EMetaDataPolicy : int32_t {
    kNoMetaData = 1,
    kSourceMetaData = 2, // the source file's list replaces the preset's when the types suit
    kPresetMetaData = 3,
};

struct TFormatPresetMetaData
{
    int32_t fileType = 3;
    int32_t metadataPolicy = kSourceMetaData; // any other value acts as kNoMetaData
    QByteArray chunkList;
    TMetaDataProcessOptions processOptions;
};
