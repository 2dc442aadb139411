#pragma once

// TTextVariable: one named text variable: the code that stands for it in a
// text ("@ProjectName@"), the name and category the user sees, and the
// value that replaces the code. Lists of them are plain values
// (QList<TTextVariable>); only code, name and value are stored.

#include "foundation/containers/object.h"

#include <QtCore/QString>

#include <cstdint>

class TTextVariable : public TObject
{
public:
    // kind: 1 built-in, 0 a user variable or one added for an operation,
    // -1 only default-constructed.
    TTextVariable() = default;
    TTextVariable(int32_t kind, int32_t context, const QString& code, const QString& category, const QString& name,
                  const QString& value, int32_t categoryOrder);
    TTextVariable(const TTextVariable&) = default;
    TTextVariable& operator=(const TTextVariable&) = default;
    ~TTextVariable() override;

    // By kind, category (ignoring case), category order, name (ignoring
    // the case of A to Z), code, value.
    int32_t obj_compare(const TObject& other, int64_t context) const override;
    TObject* obj_createClone(int64_t context) const override;
    TObject* obj_createDefault(int64_t context, int32_t* status) const override;
    // A section under the key with "Cod", "Nam" and "Val".
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override;
    // False, the record unchanged, without the section; otherwise kind 0 and
    // the three texts (also from the older UTF-8 keys "cod", "nam", "val"),
    // a text under neither key keeping its value.
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override;

    QString code;
    QString name;
    QString value;
    QString category; // not stored
    int32_t kind = -1; // not stored
    int32_t context = 0; // not stored
    int32_t categoryOrder = 0; // not stored
};

// The factory the readers of variable lists use: a new default record.
TObject* NewTextVariable();
