#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "demofixture.h"
#include "gbk.h"

namespace {

const QString failing = u"故障词"_qs;
const QString basicSettings = u"Text2=30571968\r\nText3=3\r\nCheck1=0\r\nCombo2=0\r\n"_qs;

struct Result
{
    int code = -1;
    QString out;
    QString err;
};

} // namespace

// The command line as built, copied into a program folder of its own with the shipped templates
// and a settings file pointing at the demo service of this test.
class TestCli final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<DemoFixture> m_demo;
    QString m_program;

    QString outputRoot() const { return m_program + u"/已生成"_qs; }

    // Runs the copy; the demo service keeps answering meanwhile, as it lives on this thread.
    Result run(const QStringList &arguments, const std::function<void(QProcess &)> &whileRunning = {},
               const QString &stdoutFile = QString())
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile);
        process.start(m_program + u"/taoyefang-cli"_qs, arguments);
        if (!process.waitForStarted(10000))
            return {};
        if (whileRunning)
            whileRunning(process);
        QEventLoop loop;
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return {-2, QString(), u"(timed out)"_qs};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(m_dir.filePath(name)).path());
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Every folder below 已生成, as relative paths.
    QStringList outputs() const
    {
        QStringList found;
        QDirIterator it(outputRoot(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(outputRoot()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_program = m_dir.filePath(u"程序"_qs);
        QVERIFY(QDir().mkpath(m_program));
        QVERIFY(QFile::copy(QStringLiteral(TAOYEFANG_CLI), m_program + u"/taoyefang-cli"_qs));
    }

    void init()
    {
        m_demo = std::make_unique<DemoFixture>();
        m_demo->failingKeywords = {failing};
        QVERIFY(m_demo->listen());
        QVERIFY(QDir(outputRoot()).removeRecursively());
        QVERIFY(programfolder::make(m_program, m_demo->host(), basicSettings));
    }

    void usageErrorsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("basic"); // the [基本设置] entries; empty: the usual ones
        QTest::addColumn<QString>("message");

        const QStringList page{u"generate"_qs, u"-k"_qs, u"连衣裙"_qs, u"-t"_qs, u"经典网格"_qs};
        const QStringList site{u"batch"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs};
        QTest::newRow("no command") << QStringList() << QString() << u"缺少命令"_qs;
        QTest::newRow("unknown command")
            << QStringList{u"publish"_qs} << QString() << u"未知的命令 / unknown command: publish"_qs;
        QTest::newRow("unknown option") << page + QStringList{u"--colour"_qs} << QString()
                                        << u"命令行有误 / bad usage: Unknown option 'colour'"_qs;
        QTest::newRow("usage hint names the command")
            << page + QStringList{u"--colour"_qs} << QString() << u"\ntaoyefang-cli generate --help\n"_qs;
        QTest::newRow("option without its value")
            << QStringList{u"generate"_qs, u"-k"_qs} << QString() << u"Missing value after '-k'"_qs;
        QTest::newRow("stray argument")
            << page + QStringList{u"extra"_qs} << QString() << u"多余的参数 / unexpected argument: extra"_qs;
        QTest::newRow("no template") << QStringList{u"generate"_qs, u"-k"_qs, u"连衣裙"_qs} << QString()
                                     << u"taoyefang-cli: -t/--template: 请先选择模板文件!"_qs;
        QTest::newRow("unknown template")
            << QStringList{u"generate"_qs, u"-k"_qs, u"连衣裙"_qs, u"-t"_qs, u"无此模板"_qs} << QString()
            << u"-t/--template 无此模板: 模板文件无效"_qs;
        QTest::newRow("no keyword") << QStringList{u"generate"_qs, u"-t"_qs, u"经典网格"_qs} << QString()
                                    << u"-k/--keyword: 关键词不能为空!"_qs;
        QTest::newRow("blank keyword")
            << QStringList{u"generate"_qs, u"-k"_qs, u" \u3000"_qs, u"-t"_qs, u"经典网格"_qs} << QString()
            << u"-k/--keyword: 关键词不能为空!"_qs;
        QTest::newRow("keyword longer than a search")
            << QStringList{u"generate"_qs, u"-k"_qs, QString(101, u'裙'), u"-t"_qs, u"经典网格"_qs}
            << QString() << u"-k/--keyword: 关键词不能超过100个字!"_qs;
        QTest::newRow("PID on the command line")
            << page + QStringList{u"--pid"_qs, u"mm_30571968_0_0"_qs} << QString()
            << u"--pid mm_30571968_0_0: 正确的淘宝客PID格式是mm_和_0_0中间的8位数字"_qs;
        QTest::newRow("PID from the settings file")
            << page << u"Text2=1234\r\n"_qs << u"[基本设置] Text2 1234: 正确的淘宝客PID格式是"_qs;
        QTest::newRow("PID of full-width digits")
            << page + QStringList{u"--pid"_qs, u"３０５７１９６８"_qs} << QString()
            << u"--pid ３０５７１９６８: 正确的淘宝客PID格式是"_qs;
        QTest::newRow("unknown item source")
            << page << u"Text2=30571968\r\n[服务设置]\r\n数据来源=淘宝联盟\r\n"_qs
            << u"[服务设置] 数据来源 淘宝联盟: 数据来源无法识别"_qs;
        QTest::newRow("count on the command line")
            << page + QStringList{u"-n"_qs, u"41"_qs} << QString() << u"-n/--count 41: 数量不能大于40"_qs;
        QTest::newRow("count not a whole number")
            << page + QStringList{u"-n"_qs, u"1.5"_qs} << QString() << u"-n/--count 1.5: 数量必须是整数"_qs;
        QTest::newRow("count from the settings file")
            << site << u"Text2=30571968\r\nText3=abc\r\n"_qs << u"[基本设置] Text3 abc: 数量必须是整数"_qs;
        QTest::newRow("unknown sort order")
            << page + QStringList{u"-s"_qs, u"销量"_qs} << QString() << u"-s/--sort 销量: 未知的排序"_qs;
        QTest::newRow("settings file missing") << page + QStringList{u"--settings"_qs, u"无.ini"_qs}
                                               << QString() << u"--settings: 设置文件不存在"_qs;
        // Read, never rewritten: the keyword list given by mistake stays byte for byte (checked below).
        QTest::newRow("settings file is a keyword list")
            << page + QStringList{u"--settings"_qs, u"kw.txt"_qs} << QString() << u"kw.txt: 不是设置文件"_qs;
        QTest::newRow("settings file is a binary")
            << page + QStringList{u"--settings"_qs, u"binary.ini"_qs} << QString() << u"不是设置文件"_qs;
        QTest::newRow("settings file over 1 MB")
            << page + QStringList{u"--settings"_qs, u"big.ini"_qs} << QString() << u"大于1 MB"_qs;
        QTest::newRow("no keyword file")
            << QStringList{u"batch"_qs, u"-t"_qs, u"经典网格"_qs} << QString() << u"缺少关键词文件"_qs;
        QTest::newRow("keyword file missing")
            << QStringList{u"batch"_qs, u"无.txt"_qs, u"-t"_qs, u"经典网格"_qs} << QString()
            << u"无.txt: 无法读取关键词文件"_qs;
        QTest::newRow("only comments")
            << QStringList{u"batch"_qs, u"comments.txt"_qs, u"-t"_qs, u"经典网格"_qs} << QString()
            << u"comments.txt: 没有可生成的关键词"_qs;
        QTest::newRow("too many jobs")
            << site + QStringList{u"--jobs"_qs, u"9"_qs} << QString() << u"--jobs 9: 应为1到8"_qs;
        QTest::newRow("jobs not a number")
            << site + QStringList{u"--jobs"_qs, u"two"_qs} << QString() << u"--jobs two: 应为1到8"_qs;
        QTest::newRow("base address not on the web")
            << site + QStringList{u"--base-url"_qs, u"ftp://example.com/"_qs} << QString()
            << u"--base-url ftp://example.com/: 网站地址必须是以http://或https://开头的完整网址"_qs;
        QTest::newRow("base address with a password")
            << site + QStringList{u"--base-url"_qs, u"https://me:secret@example.com/"_qs} << QString()
            << u"--base-url https://me:secret@example.com/: 网站地址不能带有用户名或密码"_qs;
        QTest::newRow("batch template unknown")
            << QStringList{u"batch"_qs, u"kw.txt"_qs, u"-t"_qs, u"无此模板"_qs} << QString()
            << u"-t/--template 无此模板: 模板文件无效"_qs;
        QTest::newRow("price band upside down")
            << page + QStringList{u"--price"_qs, u"50-20"_qs} << QString() << u"价格区间“50-20”无效"_qs;
        QTest::newRow("commission over 100")
            << site + QStringList{u"--min-commission"_qs, u"101"_qs} << QString() << u"“101”无效"_qs;
        QTest::newRow("coupons from the test tool")
            << page + QStringList{u"--coupon-only"_qs} << QString() << u"--coupon-only: 接口测试工具没有"_qs;
        QTest::newRow("site command unknown")
            << QStringList{u"site"_qs, u"frobnicate"_qs} << QString() << u"未知的site子命令"_qs;
        QTest::newRow("site to create without its list") << QStringList{u"site"_qs, u"create"_qs, u"夏季"_qs}
                                                         << QString() << u"需要站点名称和关键词文件"_qs;
        QTest::newRow("site to refresh that is none")
            << QStringList{u"site"_qs, u"refresh"_qs, u"无此站点"_qs} << QString()
            << u"无此站点: 没有这个站点 / no such site"_qs;
        // A folder beside the program's holds a template and a private file: no name reaches it.
        QTest::newRow("template climbing out")
            << QStringList{u"generate"_qs, u"-k"_qs, u"连衣裙"_qs, u"-t"_qs, u"../../外面"_qs} << QString()
            << u"-t/--template ../../外面: 模板文件无效"_qs;
        QTest::newRow("keyword file's template climbing out")
            << QStringList{u"batch"_qs, u"climb.txt"_qs, u"-t"_qs, u"经典网格"_qs} << QString()
            << u"climb.txt:1: 连衣裙: 模板文件无效: ../../外面"_qs;
    }
    void usageErrorsWriteNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, basic);
        QFETCH(QString, message);
        if (!basic.isEmpty())
            QVERIFY(programfolder::writeSettings(m_program + u"/设置.ini"_qs, m_demo->host(), basic));
        writeFile(u"kw.txt"_qs, "连衣裙\n手机\n");
        writeFile(u"comments.txt"_qs, "# 只有注释\n\n");
        writeFile(u"binary.ini"_qs, QByteArray("[基本设置]\r\n\x7F"
                                               "ELF\x02\x01\x1B\x00\x00",
                                               25));
        writeFile(u"big.ini"_qs, "[基本设置]\r\nText1=" + QByteArray(1024 * 1024, 'x'));
        writeFile(u"climb.txt"_qs, "连衣裙\t3\t../../外面\n");
        writeFile(u"外面/private.txt"_qs, "private");
        QVERIFY(QFile::copy(m_program + u"/模板/经典网格/模板文件.htm"_qs,
                            m_dir.filePath(u"外面/模板文件.htm"_qs)) ||
                QFile::exists(m_dir.filePath(u"外面/模板文件.htm"_qs)));

        const Result result = run(arguments);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(outputs(), QStringList());
        QCOMPARE(m_demo->requests().size(), 0);
        QCOMPARE(programfolder::readBytes(m_dir.filePath(u"kw.txt"_qs)), QByteArray("连衣裙\n手机\n"));
    }

    // A site is made once, then refreshed in place: a second refresh with nothing changed writes
    // nothing, and the name cannot be taken twice.
    void siteCreatedThenRefreshed()
    {
        writeFile(u"kw.txt"_qs, "连衣裙\n手机\n");
        const Result made =
            run({u"site"_qs, u"create"_qs, u"夏季"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs});
        QCOMPARE(made.code, 0);
        const QString folder = made.out.trimmed();
        QVERIFY2(QFileInfo::exists(folder + u"/www/lian-yi-qun/index.htm"_qs), qPrintable(made.err));
        const Result again = run({u"site"_qs, u"refresh"_qs, u"夏季"_qs});
        QCOMPARE(again.code, 0);
        QVERIFY2(again.err.contains(u"未变 / unchanged: 2"_qs) &&
                     again.err.contains(u"写入文件 / files written: 0"_qs),
                 qPrintable(again.err));
        QCOMPARE(run({u"site"_qs, u"create"_qs, u"夏季"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs}).code, 2);
        QVERIFY(run({u"site"_qs, u"list"_qs}).out.startsWith(u"夏季\t2页\t"_qs));

        // While one refresh runs, a second refresh and a publish are refused with exit 2, naming
        // the process that holds the site.
        m_demo->service().setReplyDelay(400);
        Result second;
        Result publish;
        qint64 holder = 0;
        const Result first = run({u"site"_qs, u"refresh"_qs, u"夏季"_qs}, [&](QProcess &process) {
            QEventLoop queried;
            m_demo->onQuery = [&queried](const QString &) {
                queried.quit();
            };
            QTimer::singleShot(20000, &queried, &QEventLoop::quit);
            queried.exec();
            m_demo->onQuery = {};
            holder = process.processId();
            second = run({u"site"_qs, u"refresh"_qs, u"夏季"_qs});
            publish = run({u"site"_qs, u"publish"_qs, u"夏季"_qs});
        });
        m_demo->service().setReplyDelay(0);
        QCOMPARE(first.code, 0);
        QCOMPARE(second.code, 2);
        QCOMPARE(publish.code, 2);
        for (const QString &err : {second.err, publish.err})
            QVERIFY2(err.contains(u"进程 "_qs + QString::number(holder)) && err.contains(u"taoyefang-cli"_qs),
                     qPrintable(err));
    }

    // site set changes 站点.ini only when every value passes; the next refresh follows it, and
    // site show lists what each page shows.
    void siteSetThenShown()
    {
        writeFile(u"kw.txt"_qs, "连衣裙\n手机\n");
        QCOMPARE(run({u"site"_qs, u"create"_qs, u"冬季"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs}).code, 0);
        const QString config = outputRoot() + u"/../站点/冬季/站点.ini"_qs;
        const QByteArray before = programfolder::readBytes(config);
        for (const QStringList &refused : {QStringList{u"--price"_qs, u"50-20"_qs},
                                           {u"--min-commission"_qs, u"-1"_qs},
                                           {u"--pid"_qs, u"mm_1_2_3"_qs},
                                           {u"-n"_qs, u"99"_qs},
                                           {u"--tmall-only"_qs, u"--price"_qs, u"x"_qs}}) {
            const Result result = run(QStringList{u"site"_qs, u"set"_qs, u"冬季"_qs} + refused);
            QVERIFY2(result.code == 2 && result.err.contains(refused.last()), qPrintable(result.err));
            QCOMPARE(programfolder::readBytes(config), before);
        }
        QCOMPARE(run({u"site"_qs, u"set"_qs, u"冬季"_qs, u"--pid"_qs, u"12345678"_qs, u"--tmall-only"_qs,
                      u"--price"_qs, u"20-300"_qs})
                     .code,
                 0);
        QVERIFY(run({u"site"_qs, u"list"_qs}).out.contains(u"\t12345678\t天猫 20-300元\n"_qs));
        QCOMPARE(run({u"site"_qs, u"refresh"_qs, u"冬季"_qs}).code, 0);
        const QByteArray query = m_demo->requests().last().body;
        QVERIFY(query.contains("&pid=12345678&") && query.contains("&mall_item=true&") &&
                query.contains("&start_price=20&end_price=300&"));

        const Result shown = run({u"site"_qs, u"show"_qs, u"冬季"_qs, u"--json"_qs});
        const QJsonArray pages = QJsonDocument::fromJson(shown.out.toUtf8())[u"pages"].toArray();
        QCOMPARE(pages.size(), 2);
        for (const QJsonValue &page : pages) {
            QCOMPARE(page[u"itemIds"].toArray().size(), page[u"itemCount"].toInt());
            QVERIFY(page[u"itemCount"].toInt() > 0);
        }
    }

    void helpInBothLanguages_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("general") << QStringList{u"--help"_qs}
                                 << QStringList{u"generate"_qs, u"batch"_qs, u"templates"_qs,
                                                u"退出码 / Exit codes"_qs};
        QTest::newRow("generate") << QStringList{u"generate"_qs, u"--help"_qs}
                                  << QStringList{u"--keyword"_qs, u"产品关键词 / product keyword"_qs,
                                                 u"--short-links"_qs};
        QTest::newRow("batch") << QStringList{u"batch"_qs, u"-h"_qs}
                               << QStringList{u"--base-url"_qs, u"--jobs"_qs,
                                              u"关键词文件 / Keyword file"_qs};
        QTest::newRow("templates") << QStringList{u"templates"_qs, u"--help"_qs} << QStringList{u"模板"_qs};
    }
    void helpInBothLanguages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);
        const Result result = run(arguments);
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.startsWith(u"用法 / Usage"_qs) || result.out.contains(u"\n用法 / Usage"_qs),
                 qPrintable(result.out));
        for (const QString &mention : mentions)
            QVERIFY2(result.out.contains(mention), qPrintable(mention));
        QVERIFY(!result.out.contains(u"Options:"_qs) || result.out.contains(u"选项 / Options:"_qs));
    }

    void templatesListsTheShippedOnes()
    {
        const Result result = run({u"templates"_qs});
        QCOMPARE(result.code, 0);
        QStringList names = result.out.split(u'\n', Qt::SkipEmptyParts);
        names.sort();
        QCOMPARE(names, (QStringList{u"手机精选"_qs, u"经典网格"_qs}));
    }

    void generateWritesOnePage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("bodyParts");
        QTest::addColumn<int>("shortenings"); // the template shortens the shop's link too
        QTest::newRow("values from the settings file")
            << QStringList()
            << QStringList{u"&pid=30571968&"_qs, u"&sort=commissionVolume_desc&"_qs, u"&page_size=3&"_qs}
            << 0;
        QTest::newRow("values from the command line")
            << QStringList{u"-n"_qs,    u"4"_qs,        u"-s"_qs,           u"价格从高到低"_qs,
                           u"--pid"_qs, u"12345678"_qs, u"--short-links"_qs}
            << QStringList{u"&pid=12345678&"_qs, u"&sort=price_desc&"_qs, u"&page_size=4&"_qs} << 8;
    }
    void generateWritesOnePage()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, bodyParts);
        QFETCH(int, shortenings);
        const QByteArray settings = programfolder::readBytes(m_program + u"/设置.ini"_qs);
        const Result result =
            run(QStringList{u"generate"_qs, u"-k"_qs, u"连衣裙"_qs, u"-t"_qs, u"经典网格"_qs} + options);
        QVERIFY2(result.code == 0, qPrintable(result.err));
        // Only read: the defaults of the entries it lacks are not added.
        QCOMPARE(programfolder::readBytes(m_program + u"/设置.ini"_qs), settings);

        // stdout holds the folder and nothing else; it is the one folder written.
        const QStringList folders = programfolder::subfolders(outputRoot());
        QCOMPARE(folders.size(), 1);
        QVERIFY2(QRegularExpression(u"^连衣裙_经典网格_\\d{6}$"_qs).match(folders.first()).hasMatch(),
                 qPrintable(folders.first()));
        QCOMPARE(result.out, QDir::toNativeSeparators(outputRoot() + u'/' + folders.first()) + u'\n');
        QVERIFY(QFile::exists(outputRoot() + u'/' + folders.first() + u"/index.htm"_qs));

        // Progress as plain lines on stderr, ending with the success line.
        const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines.first(), u"正在通过api接口获取商品数据...."_qs);
        QVERIFY2(lines.last().startsWith(u"单页生成成功,已保存到【"_qs), qPrintable(lines.last()));
        QVERIFY(!result.err.contains(u"about:"_qs));
        QVERIFY(!result.err.contains(u"<br"_qs));
        QVERIFY(!result.err.contains(u"minglin"_qs));

        const QList<httpkit::Request> requests = m_demo->requests();
        QCOMPARE(requests.size(), 1 + shortenings);
        for (const QString &part : bodyParts)
            QVERIFY2(QString::fromLatin1(requests.first().body).contains(part),
                     requests.first().body.constData());
    }

    void generateThatGetsNoItemsExitsOne()
    {
        const Result result = run({u"generate"_qs, u"-k"_qs, failing, u"-t"_qs, u"经典网格"_qs});
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains(u"未能生成 / not written: 通过api接口获取商品数据失败"_qs),
                 qPrintable(result.err));
        QVERIFY(!result.err.contains(u"开始生成"_qs)); // the window's button, not here
        QCOMPARE(result.out, QString());
        QCOMPARE(outputs(), QStringList());
    }

    // The page is written, but the caller never learns where.
    void stdoutThatCannotBeWrittenIsNoSuccess()
    {
        const Result result = run({u"templates"_qs}, {}, u"/dev/full"_qs);
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains(u"无法写入标准输出"_qs), qPrintable(result.err));
    }

    void batchWithoutItsSiteFolderWritesNothing()
    {
        writeFile(u"kw.txt"_qs, "连衣裙\n");
        QVERIFY(QFile(outputRoot()).open(QIODevice::WriteOnly));
        const Result result = run({u"batch"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs});
        QVERIFY(QFile::remove(outputRoot()));
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(QDir::toNativeSeparators(outputRoot()) + u": 该位置已有同名文件"_qs),
                 qPrintable(result.err));
        QCOMPARE(m_demo->requests().size(), 0);
    }

    void batchWithOneFailingKeyword()
    {
        // GBK, as a list saved on a Chinese Windows would be; one line refused, one repeated.
        writeFile(u"夏季.txt"_qs,
                  gbk::encode(u"# 夏季主推\r\n连衣裙\r\n故障词\r\n手机\t5\r\n\x1b[2J鞋\t1\r\n连衣裙\r\n"_qs));
        const Result result = run({u"batch"_qs, u"夏季.txt"_qs, u"-t"_qs, u"经典网格"_qs, u"--base-url"_qs,
                                   u"https://example.com/"_qs, u"--jobs"_qs, u"2"_qs});
        QVERIFY2(result.code == 1, qPrintable(result.err));

        const QStringList sites = programfolder::subfolders(outputRoot());
        QCOMPARE(sites.size(), 1);
        QVERIFY2(QRegularExpression(u"^夏季_\\d{8}_\\d{6}$"_qs).match(sites.first()).hasMatch(),
                 qPrintable(sites.first()));
        const QString site = outputRoot() + u'/' + sites.first();
        QCOMPARE(result.out, QDir::toNativeSeparators(site) + u'\n');
        const QStringList pages = programfolder::subfolders(site);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].startsWith(u"手机_经典网格_"_qs));
        QVERIFY(pages[1].startsWith(u"连衣裙_经典网格_"_qs));
        QVERIFY(QFile::exists(site + u"/sitemap.xml"_qs));

        const QString index = gbk::decode(programfolder::readBytes(site + u"/index.htm"_qs));
        QCOMPARE(index.count(u"<a href="_qs), 2);
        QVERIFY(!index.contains(failing));
        QVERIFY(index.contains(u"5件好货"_qs));

        // What and where: the refused line with its number, the repeat, the keyword that failed.
        QVERIFY2(result.err.contains(u"夏季.txt:5: [2J鞋: 数量不能小于2"_qs), qPrintable(result.err));
        QVERIFY(!result.err.contains(u'\x1b') && !result.err.contains(u"开始生成"_qs));
        QVERIFY(result.err.contains(u"夏季.txt:6: 连衣裙: 关键词重复,只生成一次"_qs));
        QVERIFY(result.err.contains(u"未能生成 / failed: 故障词: 通过api接口获取商品数据失败"_qs));
        QVERIFY(result.err.contains(u"已生成 / written: 2/3"_qs));
        // Not a terminal: one line per keyword, no bar.
        QCOMPARE(
            result.err.count(QRegularExpression(u"^\\[\\d/3\\] "_qs, QRegularExpression::MultilineOption)),
            3);
        QVERIFY(!result.err.contains(u'\r'));
        QCOMPARE(m_demo->queriedKeywords().size(), 3);
    }

    void batchAllWrittenExitsZero()
    {
        writeFile(u"kw.txt"_qs, QByteArray("\xEF\xBB\xBF") + u"连衣裙\t2\t手机精选\n手机\n"_qs.toUtf8());
        const Result result =
            run({u"batch"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs, u"--site"_qs, u"站\u202E点\x01"_qs});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        const QStringList sites = programfolder::subfolders(outputRoot());
        QCOMPARE(sites.size(), 1);
        QVERIFY(sites.first().startsWith(u"站点_"_qs));
        const QString site = outputRoot() + u'/' + sites.first();
        QCOMPARE(programfolder::subfolders(site).size(), 2);
        QVERIFY(gbk::decode(programfolder::readBytes(site + u"/index.htm"_qs))
                    .contains(u"<title>站点 - 精选馆</title>"_qs));
        QVERIFY(!QFile::exists(site + u"/sitemap.xml"_qs));
    }

#ifdef Q_OS_UNIX
    // Ctrl+C (or a TERM from cron's owner) lets the keyword in progress finish and keeps it.
    void interruptKeepsWhatWasWritten()
    {
        writeFile(u"kw.txt"_qs, "连衣裙\n手机\n鞋\n零食\n");
        m_demo->service().setReplyDelay(300);
        QProcess *process = nullptr;
        m_demo->onQuery = [&process](const QString &keyword) {
            if (keyword == u"手机" && process)
                process->terminate();
        };
        const Result result = run({u"batch"_qs, u"kw.txt"_qs, u"-t"_qs, u"经典网格"_qs},
                                  [&process](QProcess &running) { process = &running; });
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains(u"已生成 / written: 2/4, 未完成 / not done: 2"_qs),
                 qPrintable(result.err));
        const QStringList sites = programfolder::subfolders(outputRoot());
        QCOMPARE(sites.size(), 1);
        const QString site = outputRoot() + u'/' + sites.first();
        QCOMPARE(programfolder::subfolders(site).size(), 2);
        QCOMPARE(gbk::decode(programfolder::readBytes(site + u"/index.htm"_qs)).count(u"<a href="_qs), 2);
    }
#endif
};

QTEST_GUILESS_MAIN(TestCli)
#include "cli.moc"
