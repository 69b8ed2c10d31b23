// The editor with lines far longer than a block: the user's edits land in
// the text where they do on screen, whatever blocks the line is shown in.
// Expected texts are made from the original with QString's own edits.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "TextEditor.h"

namespace {

constexpr int block = TextEditor::longestBlock;

// A word of n letters running through the alphabet, so that a character
// out of place shows.
QString letters(qsizetype n) {
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) s[i] = QChar(char16_t(u'a' + i % 26));
    return s;
}

// Where two long texts part, for a readable failure.
QByteArray difference(const QString& actual, const QString& expected) {
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    if (i == actual.size() && i == expected.size()) return {};
    return QStringLiteral("sizes %1 and %2 part at %3: \"%4\" and \"%5\"")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(actual.mid(std::max<qsizetype>(0, i - 5), 12), expected.mid(std::max<qsizetype>(0, i - 5), 12))
        .toUtf8();
}

}  // namespace

#define COMPARE_TEXT(actual, expected)                         \
    do {                                                       \
        const QByteArray d = difference((actual), (expected)); \
        QVERIFY2(d.isEmpty(), d.constData());                  \
    } while (false)

class TestTextEditor : public QObject {
    Q_OBJECT

    // The edits of a user, the text they must give.
    struct Editor {
        TextEditor editor;
        QString last;  // what textEdited last said
        explicit Editor(const QString& text) {
            editor.setText(text);
            QObject::connect(&editor, &TextEditor::textEdited, [this](const QString& t) { last = t; });
            editor.resize(600, 300);
            editor.show();
            editor.setFocus();
        }
        // The cursor at the start of the document's block n.
        void toBlock(int n) {
            QTextCursor cursor(editor.document()->findBlockByNumber(n));
            editor.setTextCursor(cursor);
        }
        int blockStart(int n) const { return editor.document()->findBlockByNumber(n).position(); }
        int blocks() const { return editor.document()->blockCount(); }
    };

private slots:
    void initTestCase() { QApplication::clipboard()->clear(); }

    // A line of three and a half blocks is shown in three; the text stays
    // whole, a "\r\n" before it included.
    void longLinesAreShownInBlocks() {
        const QString text = "one\r\n" + letters(3 * block + block / 2) + "\ntwo";
        Editor e(text);
        COMPARE_TEXT(e.editor.text(), text);
        QCOMPARE(e.blocks(), 1 + 3 + 1);
        // A long line of words breaks after a space, so no word is cut.
        const QString words = QString("word ").repeated(block);
        Editor w(words);
        COMPARE_TEXT(w.editor.text(), words);
        for (QTextBlock b = w.editor.document()->begin(); b.next().isValid(); b = b.next())
            QVERIFY2(b.text().endsWith(' '), qPrintable(b.text().right(10)));
    }

    // Typing, Backspace and Delete right behind and before a soft separator
    // change the characters around it in the text.
    void editsBesideASoftSeparator() {
        const QString text = letters(3 * block);
        Editor e(text);
        QVERIFY(e.blocks() > 1);
        // Block 1 starts behind one soft separator, which the text has not.
        const int first = e.blockStart(1) - 1;

        e.toBlock(1);
        QTest::keyClicks(&e.editor, "X");
        QString expected = text;
        expected.insert(first, 'X');
        COMPARE_TEXT(e.last, expected);

        e.toBlock(1);
        QTest::keyClick(&e.editor, Qt::Key_Backspace);  // the character before the soft separator
        expected.remove(first - 1, 1);
        COMPARE_TEXT(e.last, expected);

        QTextCursor cursor(e.editor.document()->findBlockByNumber(0));
        cursor.movePosition(QTextCursor::EndOfBlock);
        e.editor.setTextCursor(cursor);
        QTest::keyClick(&e.editor, Qt::Key_Delete);  // the character after it
        expected.remove(first - 1, 1);
        COMPARE_TEXT(e.last, expected);
        COMPARE_TEXT(e.editor.text(), expected);
    }

    // Return where a soft separator is makes a real line break; undo and
    // redo bring back the text before and after.
    void returnUndoAndRedo() {
        const QString text = letters(3 * block);
        Editor e(text);
        const int at = e.blockStart(1) - 1;
        e.toBlock(1);
        QTest::keyClick(&e.editor, Qt::Key_Return);
        QTest::keyClicks(&e.editor, "Z");
        const QString after = QString(text).insert(at, "\nZ");
        COMPARE_TEXT(e.editor.text(), after);
        e.editor.undo();
        e.editor.undo();
        COMPARE_TEXT(e.editor.text(), text);
        e.editor.redo();
        e.editor.redo();
        COMPARE_TEXT(e.editor.text(), after);
    }

    // A pasted line far longer than a block is broken into blocks as it
    // lands, in one undo step; a copy across soft separators holds the text
    // as it is.
    void pasteAndCopy() {
        Editor e("ab\r\ncd");
        const QString pasted = letters(5 * block) + "\n" + letters(10);
        QApplication::clipboard()->setText(pasted);
        QTextCursor cursor = e.editor.textCursor();
        cursor.setPosition(1);
        e.editor.setTextCursor(cursor);
        e.editor.paste();
        const QString expected = "a" + pasted + "b\r\ncd";
        COMPARE_TEXT(e.editor.text(), expected);
        QVERIFY(e.blocks() >= 5);
        for (QTextBlock b = e.editor.document()->begin(); b.isValid(); b = b.next())
            QVERIFY(b.length() <= 2 * block + 1);

        e.editor.selectAll();
        e.editor.copy();
        QCOMPARE(QApplication::clipboard()->text(), expected);

        // Typing over the whole selection and undoing it.
        QTest::keyClicks(&e.editor, "Q");
        COMPARE_TEXT(e.editor.text(), QString("Q"));
        e.editor.undo();
        COMPARE_TEXT(e.editor.text(), expected);
        e.editor.undo();
        COMPARE_TEXT(e.editor.text(), QString("ab\r\ncd"));
    }

    // Typing right after a paste is an undo step of its own: the first
    // Ctrl+Z takes the typing back, the second the paste, the third the
    // typing before it; redo brings all back. Keys as a user presses them.
    void pasteAndTypingAreSeparateUndoSteps_data() {
        QTest::addColumn<int>("from");  // where the paste goes
        QTest::addColumn<int>("to");    // the end of the selection it replaces
        QTest::addColumn<QString>("pasted");
        QTest::newRow("at the end") << 5 << 5 << QStringLiteral("PASTED");
        QTest::newRow("inside a word") << 2 << 2 << QStringLiteral("PASTED");
        QTest::newRow("over a selection") << 1 << 4 << QStringLiteral("PASTED");
        QTest::newRow("lines") << 5 << 5 << QStringLiteral("one\ntwo");
    }
    void pasteAndTypingAreSeparateUndoSteps() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, pasted);
        Editor e("abcd");
        e.editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&e.editor, "e");
        const QString typedBefore = "abcde";
        QTextCursor cursor = e.editor.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        e.editor.setTextCursor(cursor);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(&e.editor, Qt::Key_V, Qt::ControlModifier);
        const QString afterPaste = QString(typedBefore).replace(from, to - from, pasted);
        COMPARE_TEXT(e.editor.text(), afterPaste);
        QTest::keyClicks(&e.editor, "xyz");
        const QString afterTyping = QString(afterPaste).insert(from + pasted.size(), "xyz");
        COMPARE_TEXT(e.last, afterTyping);

        for (const QString& expected : {afterPaste, typedBefore, QStringLiteral("abcd")}) {
            QTest::keyClick(&e.editor, Qt::Key_Z, Qt::ControlModifier);
            COMPARE_TEXT(e.editor.text(), expected);
            COMPARE_TEXT(e.last, expected);
        }
        for (const QString& expected : {typedBefore, afterPaste, afterTyping}) {
            QTest::keyClick(&e.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            COMPARE_TEXT(e.editor.text(), expected);
        }
    }

    // Lines joined keep the separators that are left as they were, through
    // an undo that brings every block back.
    void joinedLinesKeepTheirSeparators() {
        Editor e("x\r\ny\u2029z\r\n\uFDD0");
        e.toBlock(2);
        QTest::keyClick(&e.editor, Qt::Key_Backspace);
        COMPARE_TEXT(e.editor.text(), QString("x\r\nyz\r\n\uFDD0"));
        e.editor.selectAll();
        QTest::keyClicks(&e.editor, "Q");
        COMPARE_TEXT(e.editor.text(), QString("Q"));
        e.editor.undo();
        COMPARE_TEXT(e.editor.text(), QString("x\r\nyz\r\n\uFDD0"));
        e.editor.undo();
        COMPARE_TEXT(e.editor.text(), QString("x\r\ny\u2029z\r\n\uFDD0"));
    }

    // Typing into a block makes it longer; past twice the block length it is
    // broken, and the text has only what was typed.
    void typingBreaksABlockThatGrows() {
        const QString text = letters(2 * block);
        Editor e(text);
        QCOMPARE(e.blocks(), 1);
        e.editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&e.editor, "xyz");
        COMPARE_TEXT(e.editor.text(), text + "xyz");
        QVERIFY(e.blocks() > 1);
        QTest::keyClicks(&e.editor, "!");
        COMPARE_TEXT(e.editor.text(), text + "xyz!");
    }
};

QTEST_MAIN(TestTextEditor)
#include "tst_texteditor.moc"
