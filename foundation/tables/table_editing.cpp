// Record writes: edit with record locks, post, append with retries, cancel
// and delete; the record buffer behind the fields.
#include "foundation/tables/table_base.h"
#include "platform/db/field_value.h"

namespace dk6 {

void TZqaAdsTable::Wait() { sleep_(std::chrono::milliseconds(1000)); }

void TZqaAdsTable::RetryWhileTransient(const std::function<void()>& op, const std::string& give_up_message) {
  // Only conditions that pass by themselves are worth waiting for; any
  // other failure is raised at once.
  auto attempt = [&] {
    try {
      op();
      return true;
    } catch (const EADSDatabaseError& e) {
      if (!e.IsTransient()) throw;
      return false;
    }
  };
  if (attempt()) return;
  for (int waits = 0;; ++waits) {
    if (attempt()) return;
    if (waits > retry_limit_) RaiseTableError(give_up_message);
    Wait();
  }
}

void TZqaAdsTable::CheckBrowseMode() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

void TZqaAdsTable::Append() {
  CheckOpen("Append");
  CheckBrowseMode();
  buffer_.clear();
  for (const db::FieldInfo& field : fields_) buffer_.push_back(db::EmptyValue(field));
  changed_.assign(fields_.size(), false);
  modified_ = false;
  state_ = TDataSetState::dsInsert;
}

void TZqaAdsTable::Insert() { Append(); }

void TZqaAdsTable::AppendRec() {
  RetryWhileTransient([this] { Append(); }, "Unable to do Append for table: " + table_name_ + " after " +
                                                std::to_string(retry_limit_) + " seconds");
}

void TZqaAdsTable::StartEdit() {
  const db::RecNo recno = current_->recno;
  if (locked_ != recno) {
    ReleaseLock();
    if (connection_->Lock(recno) != db::LockOutcome::kLocked) {
      throw EADSDatabaseError(
          db::kRecordLocked, Display(),
          "Record " + std::to_string(recno) + " of table " + Display() + " is locked by another user");
    }
    locked_ = recno;
  }
  // Read the record again under the lock: counters and memo lines build on
  // what the last writer posted, not on what this cursor saw earlier.
  auto fresh = connection_->Read(recno);
  if (!fresh) {
    ReleaseLock();
    throw EADSDatabaseError(db::kRecordDeleted, Display(),
                            "Record " + std::to_string(recno) + " is no longer in table " + Display());
  }
  current_ = fresh;
  buffer_ = fresh->values;
  changed_.assign(fields_.size(), false);
  modified_ = false;
  state_ = TDataSetState::dsEdit;
}

void TZqaAdsTable::Edit() {
  CheckOpen("Edit");
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (!current_) {
    Insert();
    return;
  }
  try {
    StartEdit();
  } catch (const EADSDatabaseError& e) {
    if (!e.IsTransient()) throw;
    RLock();
    StartEdit();
  }
}

void TZqaAdsTable::RLock() {
  CheckOpen("RLock");
  if (!current_ || locked_ == current_->recno) return;
  ReleaseLock();
  const db::RecNo recno = current_->recno;
  for (int waits = 0;; ++waits) {
    bool locked = false;
    try {
      locked = connection_->Lock(recno) == db::LockOutcome::kLocked;
    } catch (const EADSDatabaseError& e) {
      if (!e.IsTransient()) throw;
    }
    if (auto fresh = connection_->Read(recno)) current_ = std::move(fresh);
    if (locked) {
      locked_ = recno;
      return;
    }
    if (waits > retry_limit_) {
      RaiseTableError("RLock: Unable to lock record for table: " + table_name_ + " after " +
                      std::to_string(retry_limit_) + " seconds. Key=" + GetCurrentKey());
    }
    Wait();
  }
}

void TZqaAdsTable::Post() {
  CheckOpen("Post");
  if (state_ == TDataSetState::dsInsert) {
    db::RecNo recno = 0;
    RetryWhileTransient(
        [&] { recno = connection_->Append(buffer_); },
        "Unable to do Append for table: " + table_name_ + " after " + std::to_string(retry_limit_) + " seconds");
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    modified_ = false;
    Position(connection_->Read(recno));
  } else if (state_ == TDataSetState::dsEdit) {
    std::vector<std::pair<int, db::SqlValue>> changes;
    for (size_t i = 0; i < changed_.size(); ++i) {
      if (changed_[i]) changes.emplace_back(static_cast<int>(i), buffer_[i]);
    }
    const db::RecNo recno = current_->recno;
    RetryWhileTransient(
        [&] { connection_->Update(recno, changes, true); },
        "Unable to do Post for table: " + table_name_ + " after " + std::to_string(retry_limit_) + " seconds");
    locked_.reset();
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    modified_ = false;
    if (auto fresh = connection_->Read(recno)) current_ = std::move(fresh);
  }
}

void TZqaAdsTable::PostRec() {
  CheckOpen("PostRec");
  CheckEditMode("PostRec");
  Post();
}

void TZqaAdsTable::ReleaseLock() {
  if (!locked_) return;
  const db::RecNo recno = *locked_;
  if (connection_) {
    RetryWhileTransient([&] { connection_->Unlock(recno); },
                        "Unable to release the record lock for table: " + table_name_);
  }
  locked_.reset();
}

void TZqaAdsTable::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  if (state_ == TDataSetState::dsEdit) ReleaseLock();
  state_ = TDataSetState::dsBrowse;
  buffer_.clear();
  changed_.clear();
  modified_ = false;
}

void TZqaAdsTable::Delete() {
  CheckOpen("Delete");
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (!current_) RaiseTableError("Cannot perform this operation on an empty dataset");
  const db::Record gone = *current_;
  if (locked_ && *locked_ != gone.recno) ReleaseLock();
  connection_->Delete(gone.recno);  // takes this process's lock of the record with it
  locked_.reset();
  state_ = TDataSetState::dsBrowse;
  buffer_.clear();
  changed_.clear();
  modified_ = false;
  if (auto next = connection_->Next(view_, gone)) {
    Position(std::move(next));
  } else {
    Position(connection_->Prior(view_, gone));
    eof_ = true;
  }
}

void TZqaAdsTable::DeleteRec() {
  CheckOpen("DeleteRec");
  if (IsEmpty()) return;
  Delete();
  Refresh();
}

db::SqlValue TZqaAdsTable::ValueAt(int index) const {
  const auto i = static_cast<size_t>(index);
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return buffer_.at(i);
  if (current_) return current_->values.at(i);
  return db::EmptyValue(fields_.at(i));
}

void TZqaAdsTable::SetValueAt(int index, db::SqlValue value, const char* routine) {
  const auto i = static_cast<size_t>(index);
  CheckEditMode(routine, fields_.at(i).name);
  buffer_.at(i) = std::move(value);
  changed_.at(i) = true;
  modified_ = true;
}

TField& TZqaAdsTable::Fields(int index) {
  if (index < 0 || index >= FieldCount()) {
    throw EADSDatabaseError(db::kUnknownField, Display(),
                            "Field number " + std::to_string(index) + " not found in table " + Display());
  }
  return *field_objects_[static_cast<size_t>(index)];
}

TField* TZqaAdsTable::FindField(const std::string& name) {
  const db::FieldInfo* field = db::FindField(fields_, name);
  return field ? field_objects_[static_cast<size_t>(field - fields_.data())].get() : nullptr;
}

TField& TZqaAdsTable::FieldByName(const std::string& name) {
  TField* field = FindField(name);
  if (!field)
    throw EADSDatabaseError(db::kUnknownField, Display(), "Field '" + name + "' not found in table " + Display());
  return *field;
}

}  // namespace dk6
