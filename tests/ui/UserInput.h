// Typing as a user does: plain ASCII as key presses, everything else as an input method's committed text.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

inline void TypeText(QWidget* field, const QString& text) {
    bool plainAscii = true;
    for (QChar c : text) plainAscii = plainAscii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plainAscii) {
        QTest::keyClicks(field, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}
