// The database layer on both backends: typed values, parameters, transactions, errors, the
// connection pool, and the rewriting of named parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/core/format.h"
#include "platform/db/database.h"
#include "platform/db/pool.h"
#include "platform/db/sqltext.h"
#include "tests/support/support.h"

namespace cad::db {
namespace {

// The database error `step` raises (a test failure, and an Other error without text, when none).
Error failure(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no database error";
  return Error(Error::Kind::Other, "");
}

class DatabaseTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db = open(test::freshDatabaseUrl(GetParam()));
    db->execScript(
        "CREATE TABLE AMOSTRA (CDAMOSTRA INTEGER NOT NULL PRIMARY KEY, NMAMOSTRA VARCHAR(40),"
        " IDATIVO CHAR(1), QTAMOSTRA DOUBLE PRECISION, VRCUSTO NUMERIC(15,5), DTAMOSTRA DATE,"
        " DTHRAMOSTRA TIMESTAMP);"
        "CREATE TABLE FILHA (CDFILHA INTEGER NOT NULL PRIMARY KEY, CDAMOSTRA INTEGER NOT NULL"
        " REFERENCES AMOSTRA (CDAMOSTRA));");
  }
  int64_t count(const std::string& table) {
    return db->query("SELECT COUNT(*) AS N FROM " + table).rows.at(0).at(0).asInt();
  }
  std::unique_ptr<Database> db;
};

TEST_P(DatabaseTest, ValuesRoundTripWithTheirDeclaredTypes) {
  EXPECT_EQ(db->dialect(), GetParam());
  DateTime day = DateTime::fromDate(2026, 12, 31);
  DateTime stamp = DateTime::fromDateTime(2027, 1, 2, 13, 45, 10);
  EXPECT_EQ(
      db->exec("INSERT INTO AMOSTRA VALUES (:CD, :NM, :ID, :QT, :VR, :DT, :DTHR)", {{"cd", 1},
                                                                                    {"nm", "Refeição à la carte — ção"},
                                                                                    {"id", "S"},
                                                                                    {"qt", 2.5},
                                                                                    {"vr", 1234.56789},
                                                                                    {"dt", day},
                                                                                    {"dthr", stamp}}),
      1);
  // Unsupplied parameters bind null.
  db->exec("INSERT INTO AMOSTRA (CDAMOSTRA, NMAMOSTRA, QTAMOSTRA, DTAMOSTRA) VALUES (:CD, :NM, :QT, :DT)",
           {{"CD", 2000000000}});

  ResultSet rs = db->query(
      "select cdamostra, nmamostra, idativo, qtamostra, vrcusto, dtamostra, dthramostra"
      " from amostra order by cdamostra");
  const FieldType types[] = {FieldType::Integer, FieldType::String,   FieldType::String,  FieldType::Float,
                             FieldType::Float,   FieldType::DateTime, FieldType::DateTime};
  ASSERT_EQ(rs.columns.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(rs.columns[i].type, types[i]) << i;
  EXPECT_EQ(rs.columns[1].size, 40);
  EXPECT_TRUE(rs.columns[2].fixedChar);
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0], (std::vector<Variant>{1, "Refeição à la carte — ção", "S", 2.5, 1234.56789, day, stamp}));
  EXPECT_TRUE(rs.rows[0][0].isInt() && rs.rows[0][3].isFloat() && rs.rows[0][5].isDateTime());
  EXPECT_EQ(rs.rows[1][0].asInt(), 2000000000);
  for (size_t i = 1; i < rs.rows[1].size(); ++i) EXPECT_TRUE(rs.rows[1][i].isNull()) << i;

  // Whole-number NUMERIC values still come back as floats; dates compare as dates; a bool binds
  // as 1; the packet carries the column definitions.
  db->exec("UPDATE AMOSTRA SET VRCUSTO = :V, QTAMOSTRA = :B WHERE CDAMOSTRA = 1", {{"V", 10}, {"B", true}});
  rs = db->query(
      "SELECT VRCUSTO, QTAMOSTRA, MAX(DTAMOSTRA) AS ULTIMA, COUNT(*) AS N FROM AMOSTRA"
      " WHERE DTAMOSTRA >= :D GROUP BY VRCUSTO, QTAMOSTRA",
      {{"D", DateTime::fromDate(2026, 12, 1)}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_TRUE(rs.rows[0][0].isFloat());
  EXPECT_EQ(rs.rows[0], (std::vector<Variant>{10.0, 1.0, day, 1}));
  EXPECT_EQ(rs.toPacket()->fields[2].type, FieldType::DateTime);
}

TEST_P(DatabaseTest, FixedCharValuesLoseTheirPadding) {
  db->execScript("CREATE TABLE CODIGO (CDCOD CHAR(5) NOT NULL PRIMARY KEY)");
  db->exec("INSERT INTO CODIGO VALUES (:C)", {{"C", "AB"}});
  ResultSet rs = db->query("SELECT CDCOD FROM CODIGO WHERE CDCOD = :C", {{"C", "AB"}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].asString(), "AB");
  EXPECT_EQ(rs.columns[0].size, 5);
}

TEST_P(DatabaseTest, RollbackDiscardsAndCommitKeeps) {
  db->begin();
  EXPECT_THROW(db->begin(), Exception);
  db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (1)");
  db->rollback();
  EXPECT_EQ(count("AMOSTRA"), 0);

  {
    Transaction tx(*db);
    db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (2)");
    tx.commit();
  }
  {
    Transaction tx(*db);
    db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (3)");
    // Leaving by an exception rolls back.
  }
  Error duplicate = failure([&] {
    Transaction tx(*db);
    db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (4)");
    db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (2)");  // duplicate key
    tx.commit();
  });
  EXPECT_EQ(duplicate.kind(), Error::Kind::Unique);
  EXPECT_EQ(std::string(duplicate.what()).rfind("Erro no banco de dados: ", 0), 0u) << duplicate.what();
  EXPECT_FALSE(db->inTransaction());
  ResultSet rs = db->query("SELECT CDAMOSTRA FROM AMOSTRA ORDER BY CDAMOSTRA");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].asInt(), 2);
  EXPECT_THROW(db->commit(), Exception);
}

TEST_P(DatabaseTest, ConstraintsAndStatementErrorsAreReported) {
  EXPECT_EQ(failure([&] { db->exec("INSERT INTO FILHA VALUES (1, 99)"); }).kind(), Error::Kind::ForeignKey);
  EXPECT_EQ(failure([&] { db->exec("INSERT INTO FILHA (CDFILHA, CDAMOSTRA) VALUES (1, NULL)"); }).kind(),
            Error::Kind::NotNull);
  Error unknown = failure([&] { db->query("SELECT NADA FROM AMOSTRA"); });
  EXPECT_EQ(unknown.kind(), Error::Kind::Other);
  EXPECT_NE(upperCase(unknown.what()).find("NADA"), std::string::npos) << unknown.what();
  EXPECT_THROW(db->exec("DELETE FROM AMOSTRA; DELETE FROM FILHA"), Exception);
  // The connection stays usable after errors.
  EXPECT_EQ(db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (1)"), 1);
  EXPECT_EQ(db->exec("DELETE FROM AMOSTRA WHERE CDAMOSTRA > 5"), 0);
  EXPECT_EQ(db->exec("UPDATE AMOSTRA SET NMAMOSTRA = 'y'"), 1);
  EXPECT_EQ(db->exec("CREATE TABLE OUTRA (A INTEGER)"), 0);  // not the previous statement's count
}

TEST_P(DatabaseTest, RepeatedStatementsGiveFreshResults) {
  const std::string insert = "INSERT INTO AMOSTRA (CDAMOSTRA, NMAMOSTRA, QTAMOSTRA, DTAMOSTRA) VALUES (:C, :N, :Q, :D)";
  // The same text with values of other kinds each time (null, float, integer, date, timestamp).
  const Variant quantities[] = {Variant(), Variant(1.5), Variant(2LL)};
  const Variant dates[] = {Variant(), Variant(DateTime::fromDate(2026, 3, 1)),
                           Variant(*DateTime::parseIso("2026-03-01T10:00:00"))};
  for (int i = 0; i < 9; ++i)
    db->exec(insert, {{"C", i}, {"N", "n" + std::to_string(i)}, {"Q", quantities[i % 3]}, {"D", dates[i / 3 % 3]}});
  const std::string select = "SELECT NMAMOSTRA FROM AMOSTRA WHERE CDAMOSTRA = :C";
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(db->query(select, {{"C", i}}).rows.at(0).at(0).asString(), "n" + std::to_string(i));

  // A refused statement, also inside a rolled-back transaction, leaves the text usable.
  EXPECT_THROW(db->exec(insert, {{"C", 1}, {"N", "dup"}}), Error);
  db->begin();
  EXPECT_THROW(db->exec(insert, {{"C", 2}, {"N", "dup"}}), Error);
  db->rollback();
  db->exec(insert, {{"C", 50}, {"N", "n50"}});
  EXPECT_EQ(db->query(select, {{"C", 50}}).rows.at(0).at(0).asString(), "n50");

  // More distinct texts than any cache keeps, then the first ones again.
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(
        db->query("SELECT CDAMOSTRA + " + std::to_string(i) + " AS N FROM AMOSTRA WHERE CDAMOSTRA = :C", {{"C", 1}})
            .rows.at(0)
            .at(0)
            .asInt(),
        1 + i);
  EXPECT_EQ(db->query(select, {{"C", 3}}).rows.at(0).at(0).asString(), "n3");

  // A script that changes a table: the same text sees the table as it is now.
  const std::string all = "SELECT * FROM FILHA";
  EXPECT_EQ(db->query(all).columns.size(), 2u);
  db->execScript("ALTER TABLE FILHA ADD COLUMN NMFILHA VARCHAR(10)");
  EXPECT_EQ(db->query(all).columns.size(), 3u);
  // Nothing read earlier keeps the table in use.
  db->execScript("DROP TABLE FILHA");
  EXPECT_THROW(db->query(all), Error);
}

INSTANTIATE_TEST_SUITE_P(Db, DatabaseTest, ::testing::ValuesIn(test::backends()), test::BackendName());

TEST(DatabaseOpen, FailuresNameTheTargetButNotThePassword) {
  Error file = failure([] { open("sqlite:/nonexistent-dir/x/banco.db"); });
  EXPECT_EQ(file.kind(), Error::Kind::Connection);
  EXPECT_NE(
      std::string(file.what()).find("Não foi possível abrir o banco de dados 'sqlite:/nonexistent-dir/x/banco.db': "),
      std::string::npos)
      << file.what();
  std::string server = failure([] { open("postgresql://cadserv:segredo@127.0.0.1:1/nada?connect_timeout=2"); }).what();
  EXPECT_NE(server.find("'postgresql://cadserv:***@127.0.0.1:1/nada"), std::string::npos) << server;
  EXPECT_EQ(server.find("segredo"), std::string::npos) << server;
  EXPECT_THROW(open("mysql://x"), Exception);
  // A file that is not a database is refused at open.
  std::string url = test::freshDatabaseUrl("sqlite");
  if (FILE* f = std::fopen(url.substr(7).c_str(), "w")) {
    std::fputs("isto não é um banco de dados, apenas texto suficiente para o cabeçalho......", f);
    std::fclose(f);
  }
  EXPECT_THROW(open(url), Exception);
}

TEST(PostgresConnection, ADroppedConnectionFailsOneCallThenReopens) {
  if (test::backends().size() < 2) GTEST_SKIP() << "CADSERV_TEST_PG_URL não definido";
  std::string url = test::freshDatabaseUrl("postgresql");
  auto db = open(url);
  auto admin = open(url);
  db->execScript("CREATE TABLE T (A INTEGER)");
  int64_t pid = db->query("SELECT pg_backend_pid() AS P").rows[0][0].asInt();
  admin->query("SELECT pg_terminate_backend(:P) AS T", {{"P", pid}});
  for (int i = 0;
       i < 100 &&
       admin->query("SELECT COUNT(*) AS N FROM pg_stat_activity WHERE pid = :P", {{"P", pid}}).rows[0][0].asInt() > 0;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
#if defined(__SANITIZE_ADDRESS__)
    // libpqxx 6.4 leaks the error result of a statement sent on a dead connection.
    __lsan::ScopedDisabler libraryLeak;
#endif
    EXPECT_EQ(failure([&] { db->query("SELECT 1 AS X"); }).kind(), Error::Kind::Connection);
  }
  // Reopened with the same URL: same search_path, so the table is still found.
  EXPECT_EQ(db->exec("INSERT INTO T VALUES (1)"), 1);
  EXPECT_EQ(db->query("SELECT COUNT(*) AS N FROM T").rows[0][0].asInt(), 1);
}

class PoolTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PoolTest, ThreadsShareALimitedSetOfConnections) {
  Pool pool(test::freshDatabaseUrl(GetParam()), 2);
  pool.acquire()->execScript("CREATE TABLE CONTA (CDTHREAD INTEGER NOT NULL, NRITEM INTEGER NOT NULL)");
  std::atomic<int> inUse{0}, peak{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        auto db = pool.acquire();
        int now = ++inUse;
        int seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        Transaction tx(*db);
        db->exec("INSERT INTO CONTA VALUES (:T, :I)", {{"T", t}, {"I", i}});
        tx.commit();
        --inUse;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_LE(peak.load(), 2);
  EXPECT_LE(pool.openConnections(), 2u);
  EXPECT_EQ(pool.acquire()->query("SELECT COUNT(*) AS N FROM CONTA").rows[0][0].asInt(), 40);
}

TEST_P(PoolTest, AConnectionReturnedMidTransactionIsRolledBack) {
  Pool pool(test::freshDatabaseUrl(GetParam()), 1);
  pool.acquire()->execScript("CREATE TABLE T (A INTEGER)");
  {
    auto db = pool.acquire();
    db->begin();
    db->exec("INSERT INTO T VALUES (1)");
  }
  auto db = pool.acquire();
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(db->query("SELECT COUNT(*) AS N FROM T").rows[0][0].asInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, PoolTest, ::testing::ValuesIn(test::backends()), test::BackendName());

TEST(Pool, MemoryDatabaseKeepsOneConnectionAndFailedOpensFreeTheirSlot) {
  Pool mem("sqlite::memory:", 4);
  EXPECT_EQ(mem.maxConnections(), 1u);
  Pool bad("sqlite:/nonexistent-dir/x.db", 1);
  EXPECT_THROW(bad.acquire(), Exception);
  EXPECT_THROW(bad.acquire(), Exception);  // would block forever if the slot leaked
  EXPECT_EQ(bad.openConnections(), 0u);
}

RewrittenSql numbered(std::string_view sql) {
  return rewriteParams(sql, [](size_t i, const std::string&) { return "$" + std::to_string(i + 1); });
}

TEST(RewriteParams, NamesBecomePlaceholdersAndRepeatsShareOne) {
  auto r = numbered("SELECT * FROM SERVICO WHERE CDFILIAL = :P_CdFilial AND (CDSERVICO = :cd OR :P_CDFILIAL IS NULL)");
  EXPECT_EQ(r.text, "SELECT * FROM SERVICO WHERE CDFILIAL = $1 AND (CDSERVICO = $2 OR $1 IS NULL)");
  EXPECT_EQ(r.names, (std::vector<std::string>{"P_CDFILIAL", "CD"}));
  // Adjacent to punctuation, at the very end, and followed by digits/underscores.
  r = numbered("INSERT INTO T VALUES(:A,:B_2,:a)");
  EXPECT_EQ(r.text, "INSERT INTO T VALUES($1,$2,$1)");
}

TEST(RewriteParams, QuotedTextCommentsAndCastsAreLeftAlone) {
  const char* sql =
      "SELECT ':X', 'it''s :Y', \"COL:Z\", E'a\\':W', X::text, '12:30' -- :C\n"
      " /* :D */ FROM T WHERE A = :REAL";
  auto r = numbered(sql);
  EXPECT_EQ(r.text,
            "SELECT ':X', 'it''s :Y', \"COL:Z\", E'a\\':W', X::text, '12:30' -- :C\n"
            " /* :D */ FROM T WHERE A = $1");
  EXPECT_EQ(r.names, std::vector<std::string>{"REAL"});
  // A backslash is an ordinary character in a standard string: the string ends at the quote.
  r = numbered("SELECT 'a\\', :P");
  EXPECT_EQ(r.text, "SELECT 'a\\', $1");
  // A cast right after a parameter, and a lone colon or a colon before a digit.
  r = numbered("SELECT :P::numeric, a[1:2], ':' || :Q");
  EXPECT_EQ(r.text, "SELECT $1::numeric, a[1:2], ':' || $2");
  // Unterminated constructs swallow the rest instead of reading past the end.
  for (const char* unterminated : {"SELECT 'abc :P", "SELECT 1 /* :P", "SELECT 1 -- :P", "SELECT :"})
    EXPECT_EQ(numbered(unterminated).text, unterminated);
}

}  // namespace
}  // namespace cad::db
