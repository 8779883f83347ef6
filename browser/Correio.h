#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class FormMensagens;
}
class Connection;
class ImpressaoNotas;
class PagedDocument;
class Tdm1;

// The publisher's messages for this installation: all of them, newest first, one shown at a
// time, with the list of their dates at the left, and printed.
class TFormMensagens : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMensagens(Tdm1 &dm, QWidget *parent = nullptr);
    ~TFormMensagens() override;

    // The value messages are addressed by: the client code in upper case, or the machine value
    // when the installation has no client code.
    static QString FiltroCliente(const QString &codigoCliente);
    // Whether a message for the client is still current on `hoje` (its last day not before it):
    // the window then opens by itself at start. A message without a valid last day never is.
    static bool HaMensagemAtual(Connection &db, const QString &codigoCliente, const QDate &hoje);

    // Loads the messages addressed to the client, to its first eight characters or to everyone;
    // with `todas` false only those still current.
    void Seleciona(bool todas);
    int Quantidade() const { return int(m_mensagens.size()); }
    int Atual() const { return m_atual; }
    // The number (C) of each message, in the window's order.
    QList<int> Numeros() const;
    void Mostra(int indice);
    // "Mensagem do dia dd/mm/yyyy" of the message shown.
    QString Titulo() const;
    std::unique_ptr<PagedDocument> DocumentoImpressao();

public slots:
    void HistoricoExecute();
    void ImprimeExecute();

private:
    struct Mensagem
    {
        int c = 0;
        QDate data;
        QString texto;
    };

    std::unique_ptr<Ui::FormMensagens> ui;
    Tdm1 &m_dm;
    std::unique_ptr<ImpressaoNotas> m_impressao;
    QList<Mensagem> m_mensagens;
    int m_atual = -1;
    bool m_preenchendo = false;
};
