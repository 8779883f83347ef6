#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>
#include <memory>

namespace Ui {
class TAboutBox;
}

// The publisher as the about box and the calendar name it.
inline constexpr char kNomeEditora[] = "Varod Editora";
inline constexpr char kSiteEditora[] = "www.varod.example";
inline constexpr char kEmailSuporte[] = "suporte@varod.example";

// Reads one field of the row of table `system` whose `cod` is the given one; throws TecError when
// the row cannot be read. Row 6 `conteudo` is the date of the tariff's last publication; row 5
// `OLE` is the publisher's address as rich text, given here as HTML.
using TSystemReader = std::function<QVariant(int cod, const QString &field)>;

// "Sobre" with the publisher's address and links, "Status" with the day, the last update, the
// tariff's publication date and the program's version. It frees itself when closed.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(TSystemReader reader, QWidget *parent = nullptr);
    ~TAboutBox() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVariant read(int cod, const QString &field) const;

    std::unique_ptr<Ui::TAboutBox> ui;
    TSystemReader m_reader;
};

// The running program's name and version, as "Velmora-1.0.0.0".
QString VersaoDoPrograma();
