#pragma once
// The text to speak. A plain-text editor that keeps the text exactly as it
// was given and typed: no-break spaces, line and paragraph separators and
// carriage returns stay what they are, where the document itself would hand
// them back as spaces and line feeds. Edits are applied to that text where
// they happen, so a keystroke costs as little in a long text as in a short
// one. Tab moves the focus on; Ctrl+Tab types a tab.
#include <QPlainTextEdit>
#include <vector>

class TextEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextEditor(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Replaces the whole text; no textEdited.
    void setText(const QString& text);

    // Words longer than this leave no room for a line break at a word
    // boundary: with one in the text, lines break anywhere, which keeps the
    // layout linear in the text.
    static constexpr qsizetype longestWord = 1000;
    static bool hasUnbreakableRun(const QString& text);

signals:
    void textEdited(const QString& text);  // by the user

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyChange(int position, int removed, int added);
    void chooseWrapMode();
    // Where in the text a position of the document lies.
    qsizetype textPosition(int documentPosition) const;

    QString m_text;
    // The document keeps "\r\n" as one block separator: the positions of
    // those separators, in order, map the document onto the text.
    std::vector<int> m_crlf;
    bool m_replacing = false;
};
