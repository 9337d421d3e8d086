#include "app/transmit_box.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace glacitype {

namespace {

// A paragraph's user state says what its end is: a line break of the
// text, or a join to the next paragraph, which goes on with the same line.
// Kept on the paragraph before the break, it stays right when the document
// merges two paragraphs, since the merged one keeps the later one's state.
constexpr int kLineEnd = -1;
constexpr int kJoin = 1;

bool LineBreak(QChar ch) { return ch == u'\r' || ch == u'\n' || ch == QChar::ParagraphSeparator; }

// Breaks the cursor's paragraph at the cursor with a line break or a join;
// the second part ends as the whole did.
void Break(QTextCursor& cursor, int end) {
  const int kept = cursor.block().userState();
  cursor.insertBlock();
  cursor.block().previous().setUserState(end);
  cursor.block().setUserState(kept);
}

}  // namespace

TransmitBox::TransmitBox(QWidget* parent) : QPlainTextEdit(parent) {}

void TransmitBox::SetTransmitText(const QString& text) {
  // Like setPlainText: one replacement, nothing to undo.
  document()->setUndoRedoEnabled(false);
  clear();
  QTextCursor cursor(document());
  Insert(cursor, text);
  document()->setUndoRedoEnabled(true);
  moveCursor(QTextCursor::Start);
}

void TransmitBox::InsertTransmitText(const QString& text) {
  QTextCursor cursor = textCursor();
  Insert(cursor, text);
  setTextCursor(cursor);
}

void TransmitBox::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText()) InsertTransmitText(source->text());
}

void TransmitBox::Insert(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  // Characters in the cursor's paragraph before the text goes in.
  qsizetype length = cursor.positionInBlock();
  qsizetype from = 0;       // the first character not yet inserted
  qsizetype space = -1;     // just after the last space of this piece
  auto flush = [&](qsizetype to) {
    if (to > from) cursor.insertText(text.sliced(from, to - from));
    from = to;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (LineBreak(ch)) {
      flush(i);
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      from = i + 1;
      Break(cursor, kLineEnd);
      length = 0;
      space = -1;
      continue;
    }
    if (length == kPieceLength) {
      // Never split a surrogate pair.
      const qsizetype cut = space > from && i - space < kPieceLength / 2 ? space
                            : ch.isLowSurrogate() && i > from      ? i - 1
                                                                   : i;
      flush(cut);
      Break(cursor, kJoin);
      length = i - cut;
      space = -1;
    }
    ++length;
    if (ch == u' ') space = i + 1;
  }
  flush(text.size());
  cursor.endEditBlock();
}

QString TransmitBox::TransmitText() const { return TextBetween(0, document()->characterCount() - 1); }

QString TransmitBox::TextBetween(int from, int to) const {
  QString text;
  for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
    const int start = std::max(from, b.position()) - b.position();
    const int end = std::min(to, b.position() + b.length() - 1) - b.position();
    text += b.text().sliced(start, end - start);
    if (b.position() + b.length() - 1 < to && b.userState() != kJoin) text += u'\n';
  }
  return text.replace(QChar::LineSeparator, u'\n');
}

QMimeData* TransmitBox::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto* data = new QMimeData;
  data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
  return data;
}

void TransmitBox::DropLeadingJoins() {
  for (QTextBlock first = document()->firstBlock(); first.length() == 1 && first.userState() == kJoin &&
                                                    first.next().isValid();
       first = document()->firstBlock())
    QTextCursor(document()).deleteChar();
}

void TransmitBox::keyPressEvent(QKeyEvent* e) {
  // Backspace and Delete at a join remove the join first, so that they
  // delete the character beyond it, as the operator sees it.
  QTextCursor cursor = textCursor();
  const QTextBlock block = cursor.block();
  if (!cursor.hasSelection() && e->modifiers() == Qt::NoModifier) {
    if (e->key() == Qt::Key_Backspace && cursor.atBlockStart() && block.previous().userState() == kJoin)
      cursor.deletePreviousChar();
    if (e->key() == Qt::Key_Delete && cursor.atBlockEnd() && block.userState() == kJoin && block.next().isValid())
      cursor.deleteChar();
  }
  QPlainTextEdit::keyPressEvent(e);
  // A join is no character: an arrow key that stops on one side of it goes
  // on to the other, so each press steps over one character of the text.
  if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Left) {
    QTextCursor moved = textCursor();
    const QTextBlock at = moved.block();
    const bool right = e->key() == Qt::Key_Right;
    if (right ? moved.atBlockEnd() && at.userState() == kJoin && at.next().isValid()
              : moved.atBlockStart() && at.previous().userState() == kJoin) {
      moved.movePosition(right ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter,
                         e->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
      setTextCursor(moved);
    }
  }
}

}  // namespace glacitype
