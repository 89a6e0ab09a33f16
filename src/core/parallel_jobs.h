#pragma once

// Independent jobs spread over a few threads, with the outcome of running
// them one after the other in index order: where jobs fail, the failure
// told is that of the lowest index, and every job before it has run.

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>

struct tJobFailure {
  std::size_t index;
  std::exception_ptr error;
};

// How many threads to run `count` jobs on: one per processor, at most 8,
// never more than the jobs.
std::size_t WorkersFor(std::size_t count);

// Runs job(index, worker) for every index below `count`, on `workers`
// threads (worker 0 to workers - 1; 0 is the calling thread), each job on
// one worker. Once a job fails, jobs of higher indices are no longer
// started. A job that fails with tErrorKind::TooManyOpenFiles on one of
// several workers is no failure yet: that worker stops, the others go on,
// and once they have ended the job runs again on the calling thread alone
// (so a job that fails so must have changed nothing), with any that no
// worker took; there, as with one worker, every failure counts. So jobs
// that each hold a file open work whenever one file can be open, and
// otherwise fail the same way every time. Returns, after every thread has
// ended, the failure of the lowest index, if any.
std::optional<tJobFailure> RunJobs(std::size_t count, std::size_t workers,
                                   const std::function<void(std::size_t, std::size_t)>& job);
