// The plan view on Qt: the slice drawn as an image of one pixel a cell, scaled to fit, the
// marks over it, the legend under it, and the mouse handed to the plan's logic.
#include "editor/ui/plan_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/level_tools.h"

namespace {

// Draws one Y slice of the level as an image of one pixel per cell, stretched to cells of fit
// times Zoom pixels, with the marks over it and a legend beneath. Refresh pulls the slice, pixels
// and marks from the plan's logic and rebuilds Map only when something changed. paintEvent then
// places the map through PlaceMap, which keeps the cursor's cell in sight. Mouse events turn a
// point into a cell through CellAt and hand it to PlanPress, PlanDrag or PlanRelease, then
// Refresh. While Activated is false, Refresh, presses, the wheel and the slice keys do nothing.
constexpr int HeaderHeight = 16;
constexpr int LegendRow = 12;
constexpr int LegendColumn = 84;
// Zoomed in, a cell grows to this many pixels at most: enough to aim at, with its neighbours
// still in sight.
constexpr double LargestCell = 40;

// Takes 0xRRGGBB and ignores the top byte; 0x40e040 gives (64, 224, 64).
QColor Rgb(uint32_t c) {
  return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

// The marks' look, in the legend's order.
struct MarkLook {
  PlanMarkKind Kind;
  const char* Name;
  uint32_t Colour;
};
const MarkLook MarkLooks[] = {
    {PlanMarkKind::Cursor, "Cursor", 0xffffff},  {PlanMarkKind::Start, "Start", 0x40e040},
    {PlanMarkKind::Exit, "Exit", 0xff5050},      {PlanMarkKind::Trigger, "Clip trigger", 0x4090ff},
    {PlanMarkKind::Event, "Event", 0xffa040},    {PlanMarkKind::Sentry, "Sentry", 0xff3080},
    {PlanMarkKind::PointA, "Point A", 0xffff60}, {PlanMarkKind::PointB, "Point B", 0x60ffff},
};

// A kind missing from MarkLooks falls back to the first entry, the cursor's look.
const MarkLook& LookOf(PlanMarkKind kind) {
  for (const MarkLook& m : MarkLooks)
    if (m.Kind == kind) return m;
  return MarkLooks[0];
}

} // namespace

// NoFocus leaves the keyboard with the editor. Mouse tracking lets the cell tooltip follow the
// pointer with no button held. The paint is opaque because paintEvent fills the whole rectangle
// first.
PlanView::PlanView(QWidget* parent) : QWidget(parent) {
  setObjectName("PlanView");
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(176, 240);
  setToolTip("Plan: click moves the cursor, drag paints, Ctrl+drag empties, a drag from a "
             "sentry moves it; Page Up/Down or "
             "the wheel over it change the height shown, Ctrl+wheel zooms");
  // Shortcuts take the keys before the editor's key table sees them, and only while enabled.
  for (const auto& [key, step] : {std::pair{Qt::Key_PageUp, 1}, std::pair{Qt::Key_PageDown, -1}}) {
    // Each key starts disabled; enterEvent and leaveEvent switch them, so Page Up and Page Down
    // change the slice only while the pointer is over the plan. Page Up steps one up.
    auto* s = new QShortcut(QKeySequence(key), this);
    s->setContext(Qt::WindowShortcut);
    s->setEnabled(false);
    connect(s, &QShortcut::activated, this, [this, step] {
      if (!Activated) return;
      StepPlanSlice(step);
      Refresh();
    });
    SliceKeys.push_back(s);
  }
}

QSize PlanView::sizeHint() const {
  return QSize(264, 460);
}

void PlanView::StepKeys(bool on) {
  for (QShortcut* s : SliceKeys) s->setEnabled(on);
}

// Returns early when slice, sizes, held sentry, pixels and marks all match the last ones, so
// calling it after every mouse event costs no repaint.
void PlanView::Refresh() {
  if (!Activated) return;
  const int32_t slice = PlanSlice();
  std::vector<uint32_t> pixels = PlanPixels(slice);
  std::vector<PlanMark> marks = PlanMarks(slice);
  auto sameMarks = [&] {
    if (marks.size() != Marks.size()) return false;
    for (size_t i = 0; i < marks.size(); ++i)
      if (marks[i].Kind != Marks[i].Kind || marks[i].X != Marks[i].X || marks[i].Z != Marks[i].Z)
        return false;
    return true;
  };
  if (slice == Slice && Level.SizeX == SizeX && Level.SizeZ == SizeZ && Level.SizeY == SizeY &&
      HeldSentry == HeldSentryShown && pixels == Pixels && sameMarks())
    return;
  Slice = slice, SizeX = Level.SizeX, SizeY = Level.SizeY, SizeZ = Level.SizeZ;
  HeldSentryShown = HeldSentry;
  Pixels = std::move(pixels);
  Marks = std::move(marks);
  // At least 1 by 1, so a level of zero size still gets a valid image, filled with the Empty
  // colour.
  Map = QImage(std::max(SizeX, 1), std::max(SizeZ, 1), QImage::Format_RGB32);
  Map.fill(Rgb(PlanColour(PlanKind::Empty)));
  for (int32_t r = 0; r < SizeZ; ++r) {
    auto* line = reinterpret_cast<uint32_t*>(Map.scanLine(r));
    // The top byte is forced to 0xff so the RGB32 pixel is opaque; row r of the image takes Pixels
    // from r * SizeX on.
    for (int32_t x = 0; x < SizeX; ++x) line[x] = 0xff000000u | Pixels[size_t(r) * SizeX + x];
  }
  update();
}

// Entries run in columns of 84 pixels, PlanLegend's first, then the eight marks. At width 264
// there are 3 columns, so 12 entries take 4 rows: 4 * 12 + 6 = 54 pixels.
int PlanView::LegendHeight() const {
  const int columns = std::max(1, width() / LegendColumn);
  const int entries = int(PlanLegend().size() + std::size(MarkLooks));
  return (entries + columns - 1) / columns * LegendRow + 6;
}

// Doubles the zoom while a cell would stay at most 40 pixels, up to 64. With fit 3: 6, 12 and 24
// pass, 48 does not, so it returns 8, a cell of 24 pixels.
int PlanView::MostZoom(double fit) {
  int zoom = 1;
  while (zoom < 64 && fit * zoom * 2 <= LargestCell) zoom *= 2;
  return zoom;
}

QRectF PlanView::MapArea() const {
  return QRectF(4, HeaderHeight, width() - 8, height() - HeaderHeight - LegendHeight() - 4);
}

// Runs on every paint and returns before touching Zoom when the level is empty. Zoom is lowered to
// what MostZoom allows for this size, and Side never drops below a quarter pixel.
void PlanView::PlaceMap() {
  const QRectF area = MapArea();
  if (SizeX <= 0 || SizeZ <= 0) return;
  const double fit = std::min(area.width() / SizeX, area.height() / SizeZ);
  Zoom = std::min(Zoom, MostZoom(fit));
  Side = std::max(0.25, fit * Zoom);
  // Zoomed in, the map scrolls to keep the cursor's cell in sight, a cell from the edge; it
  // moves no more than that, so a drag's cells stay under the pointer.
  const double seen[2] = {area.width() / Side, area.height() / Side};
  int32_t t[3];
  TargetCell(t);
  // Centre and cursor are in cells counted from the map's top row, hence SizeZ - 1 - z.
  const double cursor[2] = {t[0] + 0.5, SizeZ - 1 - t[2] + 0.5};
  const int32_t size[2] = {SizeX, SizeZ};
  double centre[2] = {Centre.x(), Centre.y()};
  // Set after a Ctrl+wheel zoom: the view jumps to the cursor instead of keeping its old centre.
  if (Recentre) centre[0] = cursor[0], centre[1] = cursor[1];
  Recentre = false;
  for (int axis = 0; axis < 2; ++axis) {
    // A level that fits along this axis is simply centred on it.
    if (seen[axis] >= size[axis]) {
      centre[axis] = size[axis] / 2.0;
      continue;
    }
    const double margin = std::min(1.5, seen[axis] / 2);
    // Seeing 10 cells with the cursor at 30.5 and a margin of 1.5, the centre is held between 27
    // and 34; the second clamp then keeps the map's edges from drawing past the level.
    centre[axis] = std::clamp(centre[axis], cursor[axis] - seen[axis] / 2 + margin,
                              cursor[axis] + seen[axis] / 2 - margin);
    centre[axis] = std::clamp(centre[axis], seen[axis] / 2, size[axis] - seen[axis] / 2);
  }
  Centre = QPointF(centre[0], centre[1]);
  Origin = area.center() - Centre * Side;
}

// Z is flipped, so higher Z sits higher on screen, matching PlaceMap's rows.
QRectF PlanView::CellRect(int32_t x, int32_t z) const {
  return QRectF(Origin.x() + x * Side, Origin.y() + (SizeZ - 1 - z) * Side, Side, Side);
}

// Sets x and z even for a point off the map; the result then is false.
bool PlanView::CellAt(QPoint p, int32_t& x, int32_t& z) const {
  x = int32_t(std::floor((p.x() - Origin.x()) / Side));
  const int32_t row = int32_t(std::floor((p.y() - Origin.y()) / Side));
  z = SizeZ - 1 - row;
  return MapArea().contains(p) && x >= 0 && x < SizeX && row >= 0 && row < SizeZ;
}

void PlanView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(40, 40, 44));
  PlaceMap();
  QFont f = font();
  f.setPixelSize(10);
  p.setFont(f);
  p.setPen(QColor(220, 220, 200));
  const QString zoom = Zoom > 1 ? QString("   zoom %1x").arg(Zoom) : QString();
  p.drawText(QRect(4, 0, width() - 8, HeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
             QString("Plan at Y %1 of %2").arg(Slice).arg(SizeY) + zoom);
  // The header is drawn even for an empty level; nothing else is.
  if (SizeX <= 0 || SizeZ <= 0) return;
  const QRectF map(Origin, QSizeF(Side * SizeX, Side * SizeZ));
  p.save();
  // The clip keeps a zoomed map, its grid and marks off the header and the legend.
  p.setClipRect(MapArea());
  p.drawImage(map, Map);
  // Grid lines only once a cell is at least 6 pixels, where they no longer cover it.
  if (Side >= 6) {
    p.setPen(QColor(0, 0, 0, 70));
    for (int32_t x = 1; x < SizeX; ++x)
      p.drawLine(QPointF(map.left() + x * Side, map.top()),
                 QPointF(map.left() + x * Side, map.bottom()));
    for (int32_t z = 1; z < SizeZ; ++z)
      p.drawLine(QPointF(map.left(), map.top() + z * Side),
                 QPointF(map.right(), map.top() + z * Side));
  }
  p.setPen(QColor(120, 120, 110));
  p.drawRect(map.adjusted(-1, -1, 0, 0));
  p.setRenderHint(QPainter::Antialiasing);
  for (const PlanMark& m : Marks) DrawMark(p, m);
  p.restore();
  DrawLegend(p, height() - LegendHeight());
}

// Mark size: a 2-pixel cell gives 7-pixel marks, a 40-pixel cell gives 14-pixel marks, while the
// cursor is at least 7 and grows with the cell.
void PlanView::DrawMark(QPainter& p, const PlanMark& m) {
  const QRectF cell = CellRect(m.X, m.Z);
  // Marks stay visible on large levels, where a cell is a pixel or two, and leave the cell's
  // colour in sight when a cell is large; the cursor frames its whole cell.
  const double s =
      m.Kind == PlanMarkKind::Cursor ? std::max(Side, 7.0) : std::clamp(Side * 0.6, 7.0, 14.0);
  const QRectF r(cell.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
  QColor c = Rgb(LookOf(m.Kind).Colour);
  // The sentry being dragged is shown in yellow instead of its usual colour.
  if (m.Kind == PlanMarkKind::Sentry && m.Number == HeldSentry) c = QColor(255, 255, 0);
  const QPointF o = r.center();
  const double h = s / 2 - 1;
  switch (m.Kind) {
  case PlanMarkKind::Cursor:
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(-1, -1, 1, 1));
    break;
  case PlanMarkKind::Start:
  case PlanMarkKind::Exit:
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(c);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    break;
  case PlanMarkKind::Trigger: {
    QPainterPath t;
    t.moveTo(o.x(), o.y() - h), t.lineTo(o.x() + h, o.y() + h), t.lineTo(o.x() - h, o.y() + h);
    t.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.fillPath(t, c);
    p.drawPath(t);
    break;
  }
  case PlanMarkKind::Event: {
    QPainterPath d;
    d.moveTo(o.x(), o.y() - h), d.lineTo(o.x() + h, o.y()), d.lineTo(o.x(), o.y() + h);
    d.lineTo(o.x() - h, o.y());
    d.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.fillPath(d, c);
    p.drawPath(d);
    break;
  }
  case PlanMarkKind::Sentry:
    p.setPen(QPen(c, 2));
    p.drawLine(o + QPointF(-h, -h), o + QPointF(h, h));
    p.drawLine(o + QPointF(-h, h), o + QPointF(h, -h));
    break;
  case PlanMarkKind::PointA:
  case PlanMarkKind::PointB:
    p.setPen(QPen(c, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1, 1, -1, -1));
    break;
  }
}

// Mark swatches reuse DrawMark: Side is set to 10 for the swatch and the painter is shifted so
// cell (0, 0)'s centre lands on the swatch's centre.
void PlanView::DrawLegend(QPainter& p, int top) {
  const int columns = std::max(1, width() / LegendColumn);
  int i = 0;
  auto entry = [&](const QString& name, auto swatch) {
    const int x = 4 + (i % columns) * LegendColumn, y = top + 4 + (i / columns) * LegendRow;
    swatch(QRect(x, y + 1, 10, 10));
    p.setPen(QColor(220, 220, 200));
    p.drawText(QRect(x + 14, y, LegendColumn - 16, LegendRow), Qt::AlignVCenter, name);
    ++i;
  };
  for (const PlanLegendEntry& k : PlanLegend())
    entry(k.Name, [&](QRect r) {
      p.fillRect(r, Rgb(k.Colour));
      p.setPen(QColor(90, 90, 90));
      p.drawRect(r);
    });
  for (const MarkLook& m : MarkLooks)
    entry(m.Name, [&](QRect r) {
      p.fillRect(r, QColor(24, 24, 24));
      p.setRenderHint(QPainter::Antialiasing);
      const double side = Side;
      Side = 10;
      // The mark as the map draws it, on a cell of the swatch's size.
      const QPointF shift = QPointF(r.center()) + QPointF(0.5, 0.5);
      p.save();
      p.translate(shift - CellRect(0, 0).center());
      DrawMark(p, {m.Kind, 0, 0, -1});
      p.restore();
      // Side is put back so the map's own drawing and the mouse mapping keep the real cell size.
      Side = side;
      p.setRenderHint(QPainter::Antialiasing, false);
    });
}

// Only a left press on a cell counts; Ctrl is passed on to PlanPress.
void PlanView::mousePressEvent(QMouseEvent* e) {
  int32_t x, z;
  if (!Activated || e->button() != Qt::LeftButton || !CellAt(e->position().toPoint(), x, z)) return;
  PlanPress(x, z, e->modifiers() & Qt::ControlModifier);
  Refresh();
}

void PlanView::mouseMoveEvent(QMouseEvent* e) {
  int32_t x, z;
  const bool on = CellAt(e->position().toPoint(), x, z);
  // The tooltip follows the pointer even while not activated, naming the cell's kind through
  // PlanLegend indexed by PlanKindOf.
  if (on)
    setToolTip(QString("X %1  Z %2: %3")
                   .arg(x)
                   .arg(z)
                   .arg(PlanLegend()[size_t(PlanKindOf(GetCell(Level, x, Slice, z)))].Name));
  if (!Activated || !(e->buttons() & Qt::LeftButton)) return;
  PlanDrag(x, z);
  Refresh();
}

void PlanView::mouseReleaseEvent(QMouseEvent* e) {
  // Not gated by Activated, so PlanRelease runs on every left release.
  if (e->button() != Qt::LeftButton) return;
  PlanRelease();
  Refresh();
}

void PlanView::wheelEvent(QWheelEvent* e) {
  if (!Activated) return;
  // 120 units a notch; a smaller touchpad step gives 0 and changes no slice.
  const int notches = e->angleDelta().y() / 120;
  if (e->modifiers() & Qt::ControlModifier) {
    const int shift = std::min(std::abs(notches), 6);
    // Zoom 4 with two notches in gives 16; three notches out gives 0, clamped to 1. PlaceMap may
    // lower it further to fit MostZoom.
    Zoom = std::clamp(notches > 0 ? Zoom << shift : Zoom >> shift, 1, 64);
    Recentre = true;
  } else if (notches)
    StepPlanSlice(notches);
  // Repaints directly, since a zoom change alone leaves Refresh returning early.
  update();
  Refresh();
  e->accept();
}

void PlanView::enterEvent(QEnterEvent*) {
  StepKeys(true);
}

void PlanView::leaveEvent(QEvent*) {
  StepKeys(false);
}
