// The Choices dialog: the choices a person sets once and then forgets (how the text is read,
// the folder, stand-ins, replacing an older document, one group file and its name, how a
// calculator file is read back, other calculators to write for), out of the window's way.
#pragma once

#include <QDialog>
#include <vector>

#include "ui/choices.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace pelmox {

class ChoicesDialog : public QDialog {
    Q_OBJECT

public:
    explicit ChoicesDialog(QWidget* parent = nullptr);

    // Shows these choices; the window's own (calculator, split, document) pass through.
    void setChoices(const RememberedChoices& choices);
    // The choices shown, over the window's own as last set.
    RememberedChoices choices() const;

    QLabel* encodingLabel = nullptr;
    QComboBox* encodingBox = nullptr;
    QCheckBox* keepFolderBox = nullptr;
    QCheckBox* replaceMissingBox = nullptr;
    QCheckBox* replaceBox = nullptr;
    QCheckBox* groupBox = nullptr;
    QLabel* groupNameLabel = nullptr;
    QLineEdit* groupNameEdit = nullptr;
    QLabel* readBackLabel = nullptr;
    QComboBox* readBackBox = nullptr;
    QLabel* alsoForLabel = nullptr;
    // One a calculator, in the table's order.
    std::vector<QCheckBox*> alsoForBoxes;
    QDialogButtonBox* buttons = nullptr;

private:
    RememberedChoices shown_;
};

}  // namespace pelmox
