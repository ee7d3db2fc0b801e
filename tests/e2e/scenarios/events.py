"""Events in a real window: one emit reaches every listener of the page in order, each with an
event of its own; payloads arrive as sent and never run as script."""
from harness import PageServer, Program, check, check_equal


def run(program, artifacts):
    with PageServer("events") as page, Program(program, artifacts) as app:
        result = page.wait_step("events", timeout=60)
        check("error" not in result, f"the page failed: {result.get('error')}; seen {result.get('seen')}")

        ids = result["listeners"]
        burst = result["burst"]
        check_equal([e["tag"] for e in burst], ["a", "b", "c", "e"],
                    "listeners reached (a throwing one does not stop the rest, a removed one is skipped)")
        for event in burst:
            check_equal(event["keys"], ["name", "listener", "payload"], "event shape")
            check_equal((event["name"], event["listener"]), ("burst", ids[event["tag"]]), "name and listener")
            check_equal(event["payload"], '{"list":[1,2],"text":"x"}', f"payload seen by {event['tag']}")

        check_equal(result["received"], result["sent"], "payloads as received")
        check_equal(result["wide"], [(1 << 20) + 2] * 100, "the wide emit")
        check_equal(result["badName"], {"err": "invalid event name: use letters, digits, -, /, : and _"},
                    "a name that is script")
        check_equal((result["injected"], result["polluted"]), (None, None), "nothing ran from a payload")
        check_equal(app.close(), 0, "exit code")
