#pragma once
// The check list's widget, shared by the list and its accessibility: the toolkit's list view
// with the list's own check-box strip, presses and keys. Private to the control layer.

#include <QListWidget>

#include "controls/CheckListBox.h"

class QKeyEvent;
class QMouseEvent;

class TCheckListWidget : public QListWidget {
 public:
  explicit TCheckListWidget(TCheckListBox* owner);
  TCheckListBox* Owner;

  // Whether a point of the viewport lies in an item's check-box strip.
  bool InCheckStrip(const QPoint& pos) const;

 protected:
  void LeftPress(QMouseEvent* event);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Makes assistive technology see the check lists' items with their labels, marks and toggles.
void InstallCheckListAccessibility();
