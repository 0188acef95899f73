// The plan view: the level seen from above at the cursor's height, with its legend, docked
// beside the level view. Clicks and drags on it move the cursor and paint (editor/plan.h).
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "editor/plan.h"

class PlanView : public QWidget {
public:
  explicit PlanView(QWidget* parent);
  // Takes this frame's slice and marks; repaints only when they changed.
  void Refresh();
  // The cell of the slice under a point of the widget; false when the point is off the map.
  bool CellAt(QPoint p, int32_t& x, int32_t& z) const;
  // The rectangle of a cell in the widget.
  QRectF CellRect(int32_t x, int32_t z) const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  // Where the map goes: its top left corner and the side of a cell, in pixels.
  void PlaceMap();
  int LegendHeight() const;
  // The part of the widget the map is drawn in.
  QRectF MapArea() const;
  // The most zoom that keeps a cell of fit pixels at the whole level's size below its largest.
  static int MostZoom(double fit);
  void DrawLegend(class QPainter& p, int top);
  void DrawMark(class QPainter& p, const PlanMark& m);
  // Page Up and Page Down step the slice while the pointer is over the plan; elsewhere they
  // are the level view's keys.
  void StepKeys(bool on);

  std::vector<uint32_t> Pixels;
  std::vector<PlanMark> Marks;
  int32_t SizeX = 0, SizeZ = 0, SizeY = 0, Slice = -1;
  int32_t HeldSentryShown = 0;
  QImage Map;
  std::vector<class QShortcut*> SliceKeys;
  QPointF Origin;
  double Side = 1;
  int Zoom = 1;          // times the size that fits the whole level
  QPointF Centre;        // the map's point at the middle of its area, in cells from its top left
  bool Recentre = false; // a new zoom puts the cursor in the middle
};
