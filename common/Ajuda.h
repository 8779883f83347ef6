#pragma once

#include "common/Rel_Ajuda.h"

#include <QDialog>
#include <memory>

class Connection;
class QTextBrowser;
class QUrl;
namespace Ui {
class FormAjuda;
}

// The help window: one help topic of table `system` as rich text, with a print button.
class TFormAjuda : public QDialog
{
    Q_OBJECT

public:
    // `text` is the topic's text, RTF or plain; `connection` serves the print's footer.
    TFormAjuda(const QString &text, Connection &connection, QWidget *parent = nullptr);
    ~TFormAjuda() override;

    QTextBrowser *DBRTF() const;
    TRelAjuda RelAjuda;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void SpeedButton4Click();
    void DBRTFAnchorClicked(const QUrl &link);

private:
    std::unique_ptr<Ui::FormAjuda> ui;
};

// The open help window, or nothing.
extern TFormAjuda *FormAjuda;

// What every window's help button does: finds topic `cod` (column `cod` of table `system`) and
// shows its text (column `Conteudo`) in the help window, modally. False when there is no such
// topic, for the caller to show its own message. Throws TecError when the query fails.
bool ShowHelpTopic(Connection &connection, int cod, QWidget *parent = nullptr);
