#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace korvane {

namespace {

// A chooser: its name is its accessible name, its value the current entry;
// its one child is the list it opens, as with Qt's own interface.
class TNamedComboBox final : public QAccessibleWidget {
public:
  explicit TNamedComboBox(QComboBox* Box) : QAccessibleWidget(Box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text Kind) const override {
    if (Kind == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(Kind);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int Index) const override {
    return Index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    return Child != nullptr && Child->object() == Box()->view() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
  auto* box = qobject_cast<QComboBox*>(Object);
  // The main window's choosers only (Qt's dialogs keep Qt's interface).
  if (box == nullptr || box->isEditable() || ClassName != QLatin1String("QComboBox")) return nullptr;
  if (box->window()->objectName() != QLatin1String("frmMain")) return nullptr;
  return new TNamedComboBox(box);
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace korvane
