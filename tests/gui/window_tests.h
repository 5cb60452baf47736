// The window test classes, run by main.cpp.
#pragma once

#include <QObject>

// Qt Test runs the private slots as tests, in the order declared here. The class has no fields and
// no init or cleanup slot, so the object carries nothing from one test to the next.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStartWithoutSettingsFile();
  void tabSwitchShowsEachTabsStatusText();
  void addDialogAppliesTheAcceptRule();
  void addDialogRemembersTheFolderOfTheFirstFile();
  void dropAppliesTheAcceptRule();
  void deleteRemovesOnlySelectedEntries();
  void deleteAllAsksEvenOnAnEmptyList();
  void fileListRunListsEveryDefinition();
  void fileListRunStopsOnEsc();
  void inputDuringARunDoesNotDisturbIt();
  void folderRunListsFoldersAndSubfolders();
  void browseSetsTheRowsFolder();
  void settingsSurviveARestartByteForByte();
  void emptySettingsFileGivesSmallestWindows();
};

class ResultsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void findStartsBelowTheCurrentRowAndNeverWraps();
  void findIgnoresWidthCaseAndKana();
  // Qt Test does not count a slot ending in _data as a test: it calls it first to fill a table,
  // then runs the slot of the same name without the ending once per row. Rename the two together.
  void saveChoosesTheLayoutByExtension_data();
  void saveChoosesTheLayoutByExtension();
  void saveDialogOpensWhereTheLastSaveWent();
  void saveThatFailsIsReported();
  void manyRowsOpenAndFind();
};

class PreviewPaneTest : public QObject {
  Q_OBJECT
 private slots:
  void paintsTheSelectedDefinition();
  void saysWhatCouldNotBeRead();
  void hostileNestingIsCutShort();
  void collapsedPaneBuildsNothingUntilOpened();
  void rowChangeWhileBuildingDropsTheStalePicture();
  void textsFillTheBoxOfTheirRecord_data();
  void textsFillTheBoxOfTheirRecord();
  void zoomedArcMeetsItsHatch();
};
