/*
 * Runs one of four jobs picked by the options: make a signing key, write a signed table archive,
 * sign programs one by one, or set up an installation folder. The jobs are tested in that order
 * and the first three return when done, so installation is what remains when none of them matched.
 * A TecError thrown by any job reaches the one handler in main, which prints its message and gives
 * exit status 1, while unfit arguments show the help and exit with 2. Keys and paths go to
 * standard output, one to a line.
 */
#include "platform/Error.h"
#include "platform/signature/Signature.h"
#include "setup/InstallationSetup.h"
#include "setup/ProgramSigning.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// The archive password from a file of the publisher's: its first line. Kept off the command
// line, where other users of the machine could read it.
QString readArchivePassword(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TecError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    // readLine keeps the line ending, so both a bare line feed and a carriage return with line
    // feed are removed. Spaces stay, since they may belong to the password: a first line of "abc "
    // gives four characters.
    QString clean = QString::fromUtf8(file.readLine());
    clean.remove(QLatin1Char('\n'));
    clean.remove(QLatin1Char('\r'));
    if (clean.isEmpty())
        throw TecError(QStringLiteral("O arquivo %1 não contém uma senha.").arg(path));
    // The archives keep the password in the single-byte encoding of the original programs.
    if (QString::fromLatin1(clean.toLatin1()) != clean)
        throw TecError(QStringLiteral("A senha dos arquivos só pode usar letras latinas."));
    // What gets here survives toLatin1 without loss, which callers rely on. A letter such as "é"
    // passes, while "€" would turn into "?" on the way and fail the comparison above.
    return clean;
}

} // namespace

// tec-setup FOLDER: sets up or refreshes an installation folder and leaves its server running.
// The publisher's signing of updates: tec-setup --generate-key FILE; tec-setup --sign FILE
// PROGRAM... (each program's .sig); tec-setup --sign FILE --table NAME=VERSION
// --archive-password-file PASSWORD TABLEFILE... (the table archive, in the current folder).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepara a pasta de instalação do TEC e deixa o servidor em execução.\n"
                       "Também assina, para o editor, os programas das atualizações."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("pasta"), QStringLiteral("pasta de instalação"));
    const QCommandLineOption source(QStringLiteral("source"),
                                    QStringLiteral("pasta do código-fonte (data/)"),
                                    QStringLiteral("pasta"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("porta do servidor"),
                                  QStringLiteral("porta"));
    const QCommandLineOption noPellaro(QStringLiteral("no-pellaro"),
                                       QStringLiteral("OpenPellaro=0 (servidor externo)"));
    const QCommandLineOption noSample(QStringLiteral("no-sample"),
                                      QStringLiteral("não carregar os dados de exemplo"));
    const QCommandLineOption archivePassword(
        QStringLiteral("archive-password-file"),
        QStringLiteral("arquivo cuja primeira linha é a senha do editor para os arquivos de "
                       "atualização e de backup (ATUALIZACAO/SenhaArquivo)"),
        QStringLiteral("arquivo"));
    const QCommandLineOption publisherKey(
        QStringLiteral("publisher-key"),
        QStringLiteral("chave pública do editor, em hexadecimal, com que os programas das "
                       "atualizações são assinados (ATUALIZACAO/ChavePublica)"),
        QStringLiteral("chave"));
    const QCommandLineOption generateKey(
        QStringLiteral("generate-key"),
        QStringLiteral("cria a chave secreta do editor no arquivo dado e mostra a chave pública"),
        QStringLiteral("arquivo"));
    const QCommandLineOption sign(
        QStringLiteral("sign"),
        QStringLiteral("assina os programas dados com a chave secreta do arquivo (grava "
                       "<programa>.sig ao lado de cada um) ou, com --table, as tabelas dadas"),
        QStringLiteral("arquivo"));
    const QCommandLineOption table(
        QStringLiteral("table"),
        QStringLiteral("com --sign e --archive-password-file: grava na pasta atual o arquivo de "
                       "tabelas da entrada nome=versão do índice do site, com os arquivos dados "
                       "e a sua assinatura, cifrado com a senha"),
        QStringLiteral("nome=versão"));
    parser.addOptions({source, port, noPellaro, noSample, archivePassword, publisherKey,
                       generateKey, sign, table});
    // Does not return for --help or an unknown option: it prints the text and ends the process, so
    // the code below sees only options that were understood.
    parser.process(app);

    try {
        if (parser.isSet(generateKey)) {
            const QByteArray key = GenerateSigningKey(parser.value(generateKey));
            std::printf("%s\n", key.toHex().constData());
            return 0;
        }
        // Must come before the test of --sign alone, which would otherwise take the table files
        // for programs and sign each of them.
        if (parser.isSet(sign) && parser.isSet(table)) {
            // Exactly two parts are wanted: "a=1" passes, while "a" gives one part and "a=1=2"
            // three. showHelp ends the process, so entry[0] and entry[1] are present further down.
            const QStringList entry = parser.value(table).split(QLatin1Char('='));
            if (parser.positionalArguments().isEmpty() || entry.size() != 2 ||
                !parser.isSet(archivePassword))
                parser.showHelp(2);
            const QString archive = SignTableArchive(
                parser.value(sign), readArchivePassword(parser.value(archivePassword)).toLatin1(),
                entry[0], entry[1], parser.positionalArguments(), QDir::currentPath());
            std::printf("%s\n", qPrintable(archive));
            return 0;
        }
        if (parser.isSet(sign)) {
            if (parser.positionalArguments().isEmpty())
                parser.showHelp(2);
            // Each name is printed once its signature is written. If the third program fails, the
            // first two signatures stay on disk and the rest are not tried.
            for (const QString &program : parser.positionalArguments())
                std::printf("%s\n", qPrintable(SignProgram(parser.value(sign), program)));
            return 0;
        }
        if (parser.positionalArguments().size() != 1)
            parser.showHelp(2);

        InstallationSetup::Options options;
        options.folder = parser.positionalArguments().constFirst();
        options.sourceFolder = parser.value(source);
        // Gives 0 both when the option is absent and when its text is not a number. The closing
        // message prints the port the set-up object reports, not this value.
        options.port = parser.value(port).toInt();
        options.openPellaro = !parser.isSet(noPellaro);
        options.loadSample = !parser.isSet(noSample);
        if (parser.isSet(archivePassword))
            options.archivePassword = readArchivePassword(parser.value(archivePassword));
        // Only a key that was given is checked. An absent option leaves the field as Options made
        // it, while a given text that FromHex answers with an empty result stops the run before
        // the set-up object exists.
        if (parser.isSet(publisherKey)) {
            options.publisherKey =
                Signature::FromHex(parser.value(publisherKey), Signature::kPublicKeyBytes);
            if (options.publisherKey.isEmpty())
                throw TecError(QStringLiteral("A chave pública deve ter 64 dígitos hexadecimais."));
        }
        InstallationSetup setup(options);
        setup.run();
        std::printf("Instalação pronta em %s (servidor na porta %d).\n",
                    qPrintable(QDir::toNativeSeparators(setup.folder())), setup.port());
        return 0;
    } catch (const TecError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
