#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/core/format.h"
#include "platform/db/database.h"
#include "tests/support/support.h"

namespace cad::db {
namespace {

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
  EXPECT_EQ(db->exec("INSERT INTO AMOSTRA VALUES (:CD, :NM, :ID, :QT, :VR, :DT, :DTHR)",
                     {{"cd", 1}, {"nm", "Refeição à la carte — ção"}, {"id", "S"}, {"qt", 2.5},
                      {"vr", 1234.56789}, {"dt", day}, {"dthr", stamp}}),
            1);
  // Unsupplied parameters bind null.
  db->exec("INSERT INTO AMOSTRA (CDAMOSTRA, NMAMOSTRA, QTAMOSTRA, DTAMOSTRA) VALUES (:CD, :NM, :QT, :DT)",
           {{"CD", 2000000000}});

  ResultSet rs = db->query("select cdamostra, nmamostra, idativo, qtamostra, vrcusto, dtamostra, dthramostra"
                           " from amostra where cdamostra = :cd",
                           {{"CD", 1}});
  ASSERT_EQ(rs.columns.size(), 7u);
  const char* names[] = {"CDAMOSTRA", "NMAMOSTRA", "IDATIVO", "QTAMOSTRA", "VRCUSTO", "DTAMOSTRA", "DTHRAMOSTRA"};
  FieldType types[] = {FieldType::Integer, FieldType::String, FieldType::String, FieldType::Float,
                       FieldType::Float, FieldType::DateTime, FieldType::DateTime};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(rs.columns[i].name, names[i]);
    EXPECT_EQ(rs.columns[i].type, types[i]) << names[i];
  }
  EXPECT_EQ(rs.columns[1].size, 40);
  EXPECT_EQ(rs.columns[2].size, 1);
  EXPECT_TRUE(rs.columns[2].fixedChar);
  EXPECT_EQ(rs.columnIndex("vrCusto"), 4);
  EXPECT_EQ(rs.columnIndex("NADA"), -1);

  ASSERT_EQ(rs.rows.size(), 1u);
  const auto& row = rs.rows[0];
  EXPECT_TRUE(row[0].isInt());
  EXPECT_EQ(row[0].asInt(), 1);
  EXPECT_EQ(row[1].asString(), "Refeição à la carte — ção");
  EXPECT_EQ(row[2].asString(), "S");
  EXPECT_TRUE(row[3].isFloat());
  EXPECT_EQ(row[3].asFloat(), 2.5);
  EXPECT_TRUE(row[4].isFloat());
  EXPECT_DOUBLE_EQ(row[4].asFloat(), 1234.56789);
  ASSERT_TRUE(row[5].isDateTime());
  EXPECT_EQ(row[5].asDateTime(), day);
  ASSERT_TRUE(row[6].isDateTime());
  EXPECT_EQ(row[6].asDateTime(), stamp);

  rs = db->query("SELECT * FROM AMOSTRA WHERE CDAMOSTRA = :CD", {{"CD", 2000000000}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].asInt(), 2000000000);
  for (size_t i = 1; i < rs.rows[0].size(); ++i) EXPECT_TRUE(rs.rows[0][i].isNull()) << i;

  // Whole-number NUMERIC values still come back as floats; dates compare as dates; a bool binds
  // as 1; the packet carries the column definitions.
  db->exec("UPDATE AMOSTRA SET VRCUSTO = :V, QTAMOSTRA = :B WHERE CDAMOSTRA = 1", {{"V", 10}, {"B", true}});
  rs = db->query("SELECT VRCUSTO, QTAMOSTRA, MAX(DTAMOSTRA) AS ULTIMA, COUNT(*) AS N FROM AMOSTRA"
                 " WHERE DTAMOSTRA >= :D GROUP BY VRCUSTO, QTAMOSTRA",
                 {{"D", DateTime::fromDate(2026, 12, 1)}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_TRUE(rs.rows[0][0].isFloat());
  EXPECT_EQ(rs.rows[0][0].asFloat(), 10.0);
  EXPECT_EQ(rs.rows[0][1].asFloat(), 1.0);
  ASSERT_TRUE(rs.rows[0][2].isDateTime());
  EXPECT_EQ(rs.rows[0][2].asDateTime(), day);
  EXPECT_EQ(rs.columns[3].type, FieldType::Integer);
  PacketPtr p = rs.toPacket();
  ASSERT_EQ(p->fields.size(), 4u);
  EXPECT_EQ(p->fields[2].name, "ULTIMA");
  EXPECT_EQ(p->fields[2].type, FieldType::DateTime);
  EXPECT_EQ(p->value(0, "n").asInt(), 1);
}

TEST_P(DatabaseTest, FixedCharValuesLoseTheirPadding) {
  db->execScript("CREATE TABLE CODIGO (CDCOD CHAR(5) NOT NULL PRIMARY KEY)");
  db->exec("INSERT INTO CODIGO VALUES (:C)", {{"C", "AB"}});
  ResultSet rs = db->query("SELECT CDCOD FROM CODIGO WHERE CDCOD = :C", {{"C", "AB"}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].asString(), "AB");
  EXPECT_EQ(rs.columns[0].size, 5);
}

TEST_P(DatabaseTest, QuotedColonsAndCastsAreNotParameters) {
  db->exec("INSERT INTO AMOSTRA (CDAMOSTRA, NMAMOSTRA) VALUES (:CD, ':NM -- nada')", {{"CD", 7}});
  std::string cast = GetParam() == "postgresql" ? "CDAMOSTRA::integer" : "CAST(CDAMOSTRA AS INTEGER)";
  ResultSet rs = db->query("SELECT " + cast + " AS CD, NMAMOSTRA /* :X */ FROM AMOSTRA -- :Y\n"
                           " WHERE NMAMOSTRA = ':NM -- nada' AND CDAMOSTRA = :cd",
                           {{"Cd", 7}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][1].asString(), ":NM -- nada");
}

TEST_P(DatabaseTest, RollbackDiscardsAndCommitKeeps) {
  EXPECT_FALSE(db->inTransaction());
  db->begin();
  EXPECT_TRUE(db->inTransaction());
  EXPECT_THROW(db->begin(), Exception);
  db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (1)");
  db->rollback();
  EXPECT_FALSE(db->inTransaction());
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
  try {
    Transaction tx(*db);
    db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (4)");
    db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (2)");  // duplicate key
    tx.commit();
    FAIL() << "duplicate key accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Unique);
    EXPECT_EQ(std::string(e.what()).rfind("Erro no banco de dados: ", 0), 0u) << e.what();
  }
  EXPECT_FALSE(db->inTransaction());
  ResultSet rs = db->query("SELECT CDAMOSTRA FROM AMOSTRA ORDER BY CDAMOSTRA");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].asInt(), 2);
  EXPECT_THROW(db->commit(), Exception);
}

TEST_P(DatabaseTest, ConstraintsAndStatementErrorsAreReported) {
  try {
    db->exec("INSERT INTO FILHA VALUES (1, 99)");
    FAIL() << "foreign key not enforced";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::ForeignKey) << e.what();
  }
  try {
    db->exec("INSERT INTO FILHA (CDFILHA, CDAMOSTRA) VALUES (1, NULL)");
    FAIL() << "null accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::NotNull) << e.what();
  }
  try {
    db->query("SELECT NADA FROM AMOSTRA");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Other);
    EXPECT_NE(upperCase(e.what()).find("NADA"), std::string::npos) << e.what();
  }
  EXPECT_THROW(db->exec("DELETE FROM AMOSTRA; DELETE FROM FILHA"), Exception);
  // The connection stays usable after errors.
  EXPECT_EQ(db->exec("INSERT INTO AMOSTRA (CDAMOSTRA) VALUES (1)"), 1);
  EXPECT_EQ(db->exec("UPDATE AMOSTRA SET NMAMOSTRA = 'x'"), 1);
  EXPECT_EQ(db->exec("DELETE FROM AMOSTRA WHERE CDAMOSTRA > 5"), 0);
  EXPECT_EQ(db->exec("UPDATE AMOSTRA SET NMAMOSTRA = 'y'"), 1);
  EXPECT_EQ(db->exec("CREATE TABLE OUTRA (A INTEGER)"), 0);  // not the previous statement's count
}

INSTANTIATE_TEST_SUITE_P(Db, DatabaseTest, ::testing::ValuesIn(test::backends()), test::BackendName());

TEST(DatabaseOpen, FailuresNameTheTargetButNotThePassword) {
  try {
    open("sqlite:/nonexistent-dir/x/banco.db");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Connection);
    EXPECT_NE(std::string(e.what()).find("Não foi possível abrir o banco de dados 'sqlite:/nonexistent-dir/x/banco.db': "),
              std::string::npos)
        << e.what();
  }
  try {
    open("postgresql://cadserv:segredo@127.0.0.1:1/nada?connect_timeout=2");
    FAIL();
  } catch (const Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("'postgresql://cadserv:***@127.0.0.1:1/nada"), std::string::npos) << what;
    EXPECT_EQ(what.find("segredo"), std::string::npos) << what;
  }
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
  for (int i = 0; i < 100 && admin->query("SELECT COUNT(*) AS N FROM pg_stat_activity WHERE pid = :P", {{"P", pid}})
                                    .rows[0][0].asInt() > 0;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
#if defined(__SANITIZE_ADDRESS__)
    // libpqxx 6.4 leaks the error result of a statement sent on a dead connection.
    __lsan::ScopedDisabler libraryLeak;
#endif
    try {
      db->query("SELECT 1 AS X");
      FAIL() << "a dead connection answered";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::Connection) << e.what();
    }
  }
  // Reopened with the same URL: same search_path, so the table is still found.
  EXPECT_EQ(db->exec("INSERT INTO T VALUES (1)"), 1);
  EXPECT_EQ(db->query("SELECT COUNT(*) AS N FROM T").rows[0][0].asInt(), 1);
}

TEST(DatabaseOpen, MemoryDatabaseAndSessionDatabase) {
  std::shared_ptr<Database> db = open("sqlite::memory:");
  db->execScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2);");
  EXPECT_EQ(db->query("SELECT SUM(A) AS S FROM T").rows[0][0].asInt(), 3);
  setSessionDatabase(db);
  EXPECT_EQ(sessionDatabase().get(), db.get());
  setSessionDatabase(nullptr);
  EXPECT_EQ(sessionDatabase(), nullptr);
}

}  // namespace
}  // namespace cad::db
