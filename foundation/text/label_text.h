#pragma once

#include <QtCore/QString>

// "a: b" through the translation "%1: %2" of the context "General", so that
// languages can change the punctuation.
QString LabelValueText(const QString& a, const QString& b);
