/*
 * Answers a table view straight from the results grid without copying it, so the grid must outlive
 * the model, and Reload must follow a change of its rows.
 */
#include "gui/results_model.h"

#include "gui/text_qt.h"

TResultsModel::TResultsModel(const TResultsGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int TResultsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, which has no children in a table. The header row is taken off: 11
  // grid rows give 10.
  return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int TResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TResultsGrid::kColumns;
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The whole path as the path cell's tool tip: the cell may cut it.
  if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && index.column() == 1)) return {};
  return platform::ToDisplay(grid_.Cell(index.column(), index.row() + 1));
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return platform::ToDisplay(grid_.Cell(section, 0));
}

void TResultsModel::Reload() {
  // Nothing is refreshed in between, since data reads the grid anew; the reset makes the view ask
  // again.
  beginResetModel();
  endResetModel();
}

void TMiddleElidingDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = Qt::ElideMiddle;
}
