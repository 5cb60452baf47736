// The results grid shown through a Qt table model: row 0 of the grid is the
// header, data rows 1 .. RowCount() - 1 are the model's rows 0 .. n - 1. Cells
// are converted for display only when the view asks for them, so 32,766 rows
// open at once.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "results/results_grid.h"

class TResultsModel : public QAbstractTableModel {
 public:
  explicit TResultsModel(const TResultsGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Tells the view that a run wrote new rows or a new row count.
  void Reload();

 private:
  const TResultsGrid& grid_;
};

// Draws a cell with its text cut in the middle when it does not fit, so that
// a long path keeps both its start and the drawing's name in view.
class TMiddleElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
