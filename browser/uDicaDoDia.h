#pragma once

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class frmDicaDoDia;
}
class Connection;
class Tdm1;

// "Você Sabia?": the tips of the day, one at a time. At start-up (tag 0) a tip is chosen at
// random; from the main window's command (tag 1) the first one shows. The flag of `system` row
// 25 says whether tips show at start-up; the window writes it every time it closes.
class TfrmDicaDoDia : public QDialog
{
    Q_OBJECT
public:
    TfrmDicaDoDia(Tdm1 &dm, int tag, QWidget *parent = nullptr);
    ~TfrmDicaDoDia() override;

    // Tips show at start-up when the flag row is missing or holds "1".
    static bool ExibeAoIniciar(Connection &db);
    // A tip drawn evenly from the ids there are; -1 when there is none.
    static int Sorteia(const QList<int> &ids, quint32 acaso);

    int Tag() const { return m_tag; }
    // The id of the tip shown; -1 when there is none.
    int DicaAtual() const;
    void Mostra(int indice);

public slots:
    void btnSairClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void leFlag();
    void gravaFlag();

    std::unique_ptr<Ui::frmDicaDoDia> ui;
    Tdm1 &m_dm;
    int m_tag;
    QList<std::pair<int, QString>> m_dicas; // id and text, by id
    int m_atual = -1;
    bool m_mostrado = false;
};
