from harness import PageServer, Program
def run(program, artifacts):
    with PageServer("scratch") as page, Program(program, artifacts) as app:
        try:
            print("RESULT", page.wait_step("data", timeout=20), flush=True)
        except Exception as e:
            print("RESULT none", e, flush=True)
