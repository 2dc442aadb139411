#pragma once

// TTranslator: the Qt translator through which every translated text of the
// program passes. It looks the text up in its catalogue (or keeps the source
// text), replaces the placeholder tokens ("$APP_NAME$", "$Explorer$", key
// names, small pictures) and turns three dots into an ellipsis character.
//
// The token table is built on the main thread on first use and built anew
// after each colour-scheme change (its pictures follow the scheme). A new
// table replaces the old one as a whole: a thread that translates keeps the
// table it took, so no reader ever sees one half built.

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include <memory>

// Context names of translatable texts.
class Common
{
    Q_DECLARE_TR_FUNCTIONS(Common)
};

class UI
{
    Q_DECLARE_TR_FUNCTIONS(UI)
};

// The placeholder tokens and their values, in replacement order.
struct TTokenTable
{
    QStringList tokens;
    QStringList values;
};

class TTranslator : public QTranslator
{
    Q_OBJECT

public:
    // With passThrough the catalogue is not asked: the source text is used.
    TTranslator(QObject* parent, bool passThrough);
    ~TTranslator() override;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    // A pass-through translator always answers.
    bool isEmpty() const override;

    virtual void replaceTokenVariables(QString& text) const;

    bool isPassThrough() const { return m_passThrough; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool m_passThrough;
    bool m_enabled = true;
};

// The table in use, built on first use (main thread).
std::shared_ptr<const TTokenTable> TokenTable();
// Builds the table from the application's names and common texts and makes
// it the one in use.
void RebuildTokenTable();
// Replaces the tokens of the table in the text, in table order.
void ReplaceTokens(QString& text, const TTokenTable& table);
