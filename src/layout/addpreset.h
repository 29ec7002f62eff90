#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Add/Save Layout Preset": a new name, or one of the existing presets to overwrite.
// PresetName() gives the chosen name once the dialog closes with OK. A name that cannot become
// a preset (PresetNameRefusal) is reported and the dialog stays open.
class TdlgAddPreset : public QDialog {
    Q_OBJECT
public:
    // Shows a refusal to the user over the dialog; a message box by default (tests collect
    // the refusals instead).
    using TRefusalReport = std::function<void(QWidget& dialog, const QString& message)>;
    static void ShowRefusalBox(QWidget& dialog, const QString& message);

    explicit TdlgAddPreset(QWidget* parent = nullptr, TRefusalReport showRefusal = ShowRefusalBox);

    // Before each showing: the named presets (PresetList without "<None>") fill the list;
    // with a LastPreset, "Save existing preset" is checked and that preset selected (letter
    // case ignored), else "Add new preset" is checked.
    void Prepare(const QStringList& namedPresets, const QString& lastPreset);

    // The name chosen at the last OK.
    const QString& PresetName() const { return presetName_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TRefusalReport showRefusal_;
    QString presetName_;
    QRadioButton* addNewRadio_ = nullptr;
    QLineEdit* newNameEdit_ = nullptr;
    QRadioButton* saveExistingRadio_ = nullptr;
    QComboBox* existingList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    // What showing the dialog does: the edit emptied, the enabling of the controls set, the
    // focus in the active choice.
    void FormShow();
    // OK: takes the active choice's text as the preset name and closes with OK, unless the
    // name is refused.
    void Confirm();
    void ChoiceClicked();
    void UpdateEnabling();
    QString ActiveText() const;
};
