// The window test classes, run by main.cpp.
#pragma once

#include <QObject>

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
  void folderTextNeverHoldsALineBreak_data();
  void folderTextNeverHoldsALineBreak();
  void dropOnAFolderRowGoesToTheFileListUnlessAFolder();
  void browseTakesOnlyAnExistingFolder_data();
  void browseTakesOnlyAnExistingFolder();
  void firstTabKeyOnTheFolderTabReachesTheSearchButton();
  void fileListShowsTheEntryBeingRead();
  void heldEscStopsTheRunOnlyOnce();
  void deleteKeyRemovesTheSelectedEntriesAndTheCountFollows();
  void runShowsItsProgressBesideTheStatusText();
  void statusShowsTheFileNameWhenThePathDoesNotFit_data();
  void statusShowsTheFileNameWhenThePathDoesNotFit();
  void namesCp932CannotHoldAreReported_data();
  void namesCp932CannotHoldAreReported();
};

class ResultsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void findStartsBelowTheCurrentRowAndNeverWraps();
  void findIgnoresWidthCaseAndKana();
  void saveChoosesTheLayoutByExtension_data();
  void saveChoosesTheLayoutByExtension();
  void saveDialogOpensWhereTheLastSaveWent();
  void saveThatFailsIsReported();
  void manyRowsOpenAndFind();
  void saveDialogAddsTheSelectedFiltersExtension_data();
  void saveDialogAddsTheSelectedFiltersExtension();
  void firstShowingKeepsTheThreeColumnsWhole_data();
  void firstShowingKeepsTheThreeColumnsWhole();
  void headerClickSortsTheRows_data();
  void headerClickSortsTheRows();
  void findAndSaveFollowTheShownOrder();
  void copyPutsTheSelectedRowsOnTheClipboard();
  void contextMenuOpensTheDrawingAndItsFolder();
  void savePictureWritesThePreviewUnderTheCliName_data();
  void savePictureWritesThePreviewUnderTheCliName();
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
