pytest_plugins = ["vela.pytest_plugin"]
