// Scratch folders and sqlite_master readers shared by the table tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/sqlite_db.h"

// TestFolder: "<ORVELLO_TEST_TMP>/tables/<suite>.<test>.<pid>/", emptied and created.
inline std::string TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(ORVELLO_TEST_TMP) / "tables" /
                              (std::string(info->test_suite_name()) + "." + info->name() + "." +
                               std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// The stored statement of the schema object `name`, "<none>" when absent.
inline std::string StoredSql(const os::SqliteDb& db, const std::string& name) {
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT sql FROM sqlite_master WHERE name = ?") || !st.BindText(1, name) ||
      st.Step() != os::StepResult::kRow)
    return "<none>";
  return st.ColumnText(0);
}

// Every schema row as "type|name|sql", in storage order.
inline std::vector<std::string> Schema(const os::SqliteDb& db) {
  std::vector<std::string> out;
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT type, name, sql FROM sqlite_master ORDER BY rowid")) return out;
  while (st.Step() == os::StepResult::kRow)
    out.push_back(st.ColumnText(0) + "|" + st.ColumnText(1) + "|" + st.ColumnText(2));
  return out;
}

// The column names of "SELECT * FROM <table>".
inline std::vector<std::string> ColumnNames(const os::SqliteDb& db, const std::string& table) {
  std::vector<std::string> out;
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT * FROM " + table)) return out;
  for (int i = 0; i < st.ColumnCount(); ++i) out.push_back(st.ColumnName(i));
  return out;
}

// The names of the files in `dir`.
inline std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
